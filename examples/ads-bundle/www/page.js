// The sample app's page: every function the native side calls is defined here
// and only logs its arguments (to the console and to the page's log).
function log(name, args) {
  var line = name + '(' + Array.prototype.slice.call(args).join(', ') + ')';
  if (window.console) console.log(line);
  var out = document.getElementById('log');
  if (out) out.textContent += line + '\n';
}
function TorchONOFF() { log('TorchONOFF', arguments); }
function appointementDataSendFail() { log('appointementDataSendFail', arguments); }
function appointementDataSendSuccess() { log('appointementDataSendSuccess', arguments); }
function backfromaudiopage() { log('backfromaudiopage', arguments); }
function beacon() { log('beacon', arguments); }
function barcode_view() { log('barcode_view', arguments); }
function bookmarks_after_delete() { log('bookmarks_after_delete', arguments); }
function callOnOrientation() { log('callOnOrientation', arguments); }
function checkLoyalty() { log('checkLoyalty', arguments); }
function createServiceDetailFromMap() { log('createServiceDetailFromMap', arguments); }
function devicetokenwall() { log('devicetokenwall', arguments); }
function directionAddressEvents() { log('directionAddressEvents', arguments); }
function errorFormSubmitDir() { log('errorFormSubmitDir', arguments); }
function firstPageCall() { log('firstPageCall', arguments); }
function handleOpenURL() { log('handleOpenURL', arguments); }
function inappSuccess() { log('inappSuccess', arguments); }
function loadFBUser() { log('loadFBUser', arguments); }
function loadFBUser_social() { log('loadFBUser_social', arguments); }
function loadLibrary() { log('loadLibrary', arguments); }
function logoutUser() { log('logoutUser', arguments); }
function openPage() { log('openPage', arguments); }
function openPushNotificationPage() { log('openPushNotificationPage', arguments); }
function openpagefromnotification() { log('openpagefromnotification', arguments); }
function pageScroll() { log('pageScroll', arguments); }
function paypalExpressReturn() { log('paypalExpressReturn', arguments); }
function paypalExpressReturnSignUp() { log('paypalExpressReturnSignUp', arguments); }
function paypalFormbuilderReturn() { log('paypalFormbuilderReturn', arguments); }
function payu_js_callback() { log('payu_js_callback', arguments); }
function sendOnServerSuccess() { log('sendOnServerSuccess', arguments); }
function sendSuccessServiceRequest() { log('sendSuccessServiceRequest', arguments); }
function setDeviceToken() { log('setDeviceToken', arguments); }
function setFilePath() { log('setFilePath', arguments); }
function signUpPaymentSuccess() { log('signUpPaymentSuccess', arguments); }
function snapperClose() { log('snapperClose', arguments); }
function successBookmark() { log('successBookmark', arguments); }
function successFileuploaded() { log('successFileuploaded', arguments); }
function successFormSaveProfile() { log('successFormSaveProfile', arguments); }
function successFormStripe() { log('successFormStripe', arguments); }
function successFormSubmitDir() { log('successFormSubmitDir', arguments); }
function successView() { log('successView', arguments); }
function successViewEcom() { log('successViewEcom', arguments); }
function torchstatus() { log('torchstatus', arguments); }
function uniqueToken() { log('uniqueToken', arguments); }
function updatePassword() { log('updatePassword', arguments); }
function updatecountapplock() { log('updatecountapplock', arguments); }
function videoplayersuccess() { log('videoplayersuccess', arguments); }
var tovimarBridge = { callback: function (id, status, message, keep) { log('callback', arguments); } };
// The few element calls of the builder's page library that the native side
// sends: $(selector).hide(), .show(), .empty() and .append(text).
function $(selector) {
  var nodes = Array.prototype.slice.call(document.querySelectorAll(selector));
  var each = function (f) { nodes.forEach(f); return set; };
  var set = {
    hide: function () { return each(function (n) { n.style.display = 'none'; }); },
    show: function () { return each(function (n) { n.style.display = ''; }); },
    empty: function () { return each(function (n) { n.textContent = ''; }); },
    append: function (text) { return each(function (n) { n.appendChild(document.createTextNode(String(text))); }); }
  };
  return set;
}
