// The directory and form-builder commands. Four uploads answer the page with
// their outcome once the server has answered (the app goes on meanwhile); the
// form-builder upload's page hears at once that it was sent; `sharedirectory`
// offers an entry on the share sheet. Fields are percent-decoded unless the
// form takes them as the page wrote them (the app id, picture addresses).

#include "router/DirectoryCommands.h"

#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/PictureReader.h"
#include "router/CommandContext.h"
#include "router/Payload.h"
#include "router/ShareSheet.h"

namespace tovimar::router::directory {

namespace {

// The listing's form fields, by field number (field 31 holds the pictures).
constexpr const char* kListingFields[] = {
    "catId",          "heading",        "summary",         "body",
    "emailLabel",     "email",          "urlLabel",        "url",
    "callLabel",      "call",           "addressLabel",    "address",
    "openTableLabel", "openTableUrl",   "youtubeUrl",      "rssFeedUrl",
    "radioPlsUrl",    "customTrackUrl", "customTrackName", "customTrackDescription",
    "launchMap",      "appId",          "appName",         "appOwnerEmail",
    "appOwnerName",   "userEmail",      "appUserName",     "dirName",
    "bodyImage",      "resellerId",     "listId",
};
constexpr std::size_t kListingPictures = 31;
// The entry form shares the listing's first fourteen fields.
constexpr std::size_t kEntryCommonFields = 14;

std::string decoded(const Fields& fields, std::size_t i) { return decodedUtf8OrEmpty(fields.at(i)); }

std::string partName(std::size_t i) { return "uploadedfile" + std::to_string(i); }

// One file part per non-empty item; each keeps the number of its place in the list.
void addNumberedPictures(FormUpload& upload, const std::string& list) {
    auto items = listItems(list);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].empty()) upload.addFile(partName(i), items[i], items[i]);
}

// One file part per picture, named by the file name at the same place ("" when the list is shorter).
void addNamedPictures(FormUpload& upload, const std::vector<std::string>& pictures,
                      const std::vector<std::string>& fileNames) {
    for (std::size_t i = 0; i < pictures.size(); ++i)
        upload.addFile(partName(i), i < fileNames.size() ? fileNames[i] : "", pictures[i]);
}

// ---- page answers ----

void answerDirectoryUpload(CommandContext& main, const UploadOutcome& outcome) {
    if (!outcome.failed && outcome.reply == "success")
        main.evaluatePageCall(pageCall("successFormSubmitDir()"));
    else if (!outcome.failed && outcome.reply == "listing_heading_exist")
        main.evaluatePageCall(pageCall("errorFormSubmitDir('listing_heading_exist')"));
    else
        main.evaluatePageCall(pageCall("errorFormSubmitDir('error')"));
}

// ---- handlers ----

void directoryaddupdatelisting(CommandContext& main, const CommandRequest& command) {
    sendUpload(listingUpload(command.parsed.fields, ServiceKeys::stored()), main, answerDirectoryUpload);
}

void dirctoryform(CommandContext& main, const CommandRequest& command) {
    sendUpload(entryUpload(command.parsed.fields, ServiceKeys::stored()), main, answerDirectoryUpload);
}

// The entry's picture comes first: a file of the app's at once, and the share
// menu with it as the command's own step; one on the web fetched without
// waiting, and the menu with it (without it when it cannot be had) as a later
// step, once nothing covers the main screen.
void sharedirectory(CommandContext& main, const CommandRequest& command) {
    std::weak_ptr<CommandContext> screen = main.later();
    std::string text = directoryShareText(command.parsed.fields);
    auto asked = std::make_shared<bool>(true);  // still in the command's own turn
    platform::ui::readPictureBytesLater(command.field(0), [screen, text, asked](std::optional<std::string> bytes) {
        auto context = screen.lock();
        if (!context) return;
        std::optional<platform::ui::Image> picture;
        if (bytes) picture = platform::ui::Image::fromData(*bytes);
        auto share = [screen, picture, text] {
            if (auto main = screen.lock()) ShareSheet::of(*main)->shareDirectoryEntry(picture, text);
        };
        if (*asked)
            share();
        else
            context->whenInFront(share);
    });
    *asked = false;
}

void savesetting(CommandContext& main, const CommandRequest& command) {
    sendUpload(profileUpload(command.parsed.fields, ServiceKeys::stored()), main,
               [](CommandContext& screen, const UploadOutcome& outcome) {
                   if (outcome.accepted())
                       screen.evaluatePageCall(pageCall("successFormSaveProfile('success','%@')", outcome.reply));
                   else
                       screen.evaluatePageCall(pageCall("successFormSaveProfile('fail')"));
               });
}

void requestservice(CommandContext& main, const CommandRequest& command) {
    sendUpload(serviceRequestUpload(command.parsed.fields, ServiceKeys::stored()), main,
               [](CommandContext& screen, const UploadOutcome& outcome) {
                   screen.evaluatePageCall(outcome.accepted() ? pageCall("sendSuccessServiceRequest('Success')")
                                                              : pageCall("sendSuccessServiceRequest('Fail')"));
               });
}

// The page hears at once that the form went; a failed upload is told later by an alert.
void formbuilder(CommandContext& main, const CommandRequest& command) {
    std::string appName = platform::UserDefaults::standard().stringForKey("appName").value_or("");
    sendUpload(formBuilderUpload(command.parsed.fields, appName), [](const UploadOutcome& outcome) {
        if (outcome.accepted()) return;
        platform::ui::AlertView::make(platform::localized("Network Error"),
                                      platform::localized("Please check your network connection"), {},
                                      platform::localized("OK"))
            ->show();
    });
    main.evaluatePageCall(pageCall("sendOnServerSuccess()"));
}

}  // namespace

// ---- the requests ----

FormUpload listingUpload(const Fields& fields, const ServiceKeys& keys) {
    FormUpload upload(directoryListingHost(keys), "/directory/save-mobile-listing");
    for (std::size_t i = 0; i < std::size(kListingFields); ++i) upload.addField(kListingFields[i], decoded(fields, i));
    addNumberedPictures(upload, fields.at(kListingPictures));
    return upload;
}

FormUpload entryUpload(const Fields& fields, const ServiceKeys& keys) {
    FormUpload upload(directoryHost(keys), "/directory/mobile-add-data");
    for (std::size_t i = 0; i < kEntryCommonFields; ++i) upload.addField(kListingFields[i], decoded(fields, i));
    const std::string mediaType = decoded(fields, 14);
    const std::string launchMap = decoded(fields, 16);
    upload.addField("mediaType", mediaType);
    upload.addField("launchMap", launchMap);
    upload.addField("userEmail", decoded(fields, 17));
    upload.addField("listId", decoded(fields, 18));
    if (mediaType == "image") {
        addNumberedPictures(upload, fields.at(15));
    } else if (mediaType == "video") {
        upload.addField("mediaType", "video");
        upload.addField("youtubeUrl", decoded(fields, 15));
    } else if (mediaType == "audio") {
        if (launchMap == "rssradio") {
            upload.addField("mediaType", "rssradio");
            upload.addField("radioPlsUrl", decoded(fields, 15));
        } else if (launchMap == "customlist") {
            upload.addField("mediaType", "customlist");
            upload.addField("customTrackUrl", decoded(fields, 15));
        } else {
            upload.addField("mediaType", "soundrss");
            upload.addField("rssFeedUrl", decoded(fields, 15));
        }
    }
    return upload;
}

FormUpload profileUpload(const Fields& fields, const ServiceKeys& keys) {
    FormUpload upload(directoryHost(keys), "/directory/directory-setting");
    upload.addField("name", decoded(fields, 0));
    upload.addField("email", decoded(fields, 1));
    upload.addField("address", decoded(fields, 2));
    upload.addField("appId", decoded(fields, 3));
    // The one picture goes also when the page gave no address.
    upload.addFile("imageupload", fields.at(4), fields.at(4));
    return upload;
}

FormUpload serviceRequestUpload(const Fields& fields, const ServiceKeys& keys) {
    FormUpload upload(directoryHost(keys), "/directory/insert-list-form-bulder");
    upload.addField("appId", fields.at(0));
    constexpr std::pair<const char*, std::size_t> kDecoded[] = {
        {"ownerEmailId", 1}, {"pageId", 2}, {"categoryId", 3},  {"dirPageId", 4}, {"name", 5},     {"phone", 6},
        {"address", 7},      {"budget", 8}, {"requirement", 9}, {"appName", 12},  {"heading", 13},
    };
    for (const auto& [name, i] : kDecoded) upload.addField(name, decoded(fields, i));
    addNamedPictures(upload, listItems(fields.at(11)), listItems(fields.at(10)));
    return upload;
}

FormUpload formBuilderUpload(const Fields& fields, const std::string& appName) {
    FormUpload upload(settings::builderServiceHost(), "/formbuilder/send-custom-mail-template");
    upload.addField("appId", fields.at(0));
    upload.addField("formPageId", decoded(fields, 1));
    upload.addField("emailId", decoded(fields, 2));
    upload.addField("subject", decoded(fields, 3));
    upload.addField("totalFile", decoded(fields, 4));
    upload.addField("formName", decoded(fields, 5));
    // Each "/%22" of the form's data arrives as a backslash and a quote.
    upload.addField("formData", decodedUtf8OrEmpty(replaceAll(fields.at(6), "/%22", "\\%22")));
    upload.addField("formLabel", decoded(fields, 7));
    upload.addField("formFields", decoded(fields, 9));
    upload.addField("appName", appName);
    if (fields.size() > 12) upload.addField("mailHeadingText", decoded(fields, 12));
    if (fields.size() > 11) upload.addField("dirListid", decoded(fields, 11));
    addNamedPictures(upload, listItemsWithoutLast(fields.at(8)), listItemsWithoutLast(fields.at(10)));
    return upload;
}

std::string directoryShareText(const Fields& fields) {
    std::string heading = decoded(fields, 1);
    std::string summary = replaceAll(decoded(fields, 2), "<br>", "\n");
    std::string body = replaceAll(replaceAll(decoded(fields, 3), "Features:", "\n\nFeatures:"), "<br>", "\n");
    std::string links;
    for (const auto& link : splitKeepingEmpty(fields.at(4), "@@")) links += "Url: " + std::string(link) + "\n";
    return "Header:" + heading + " \n\nSummary:" + summary + " \n\nBody: " + body + " \n\n " + links;
}

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"directoryaddupdatelisting", &directoryaddupdatelisting},
        {"dirctoryform", &dirctoryform},
        {"sharedirectory", &sharedirectory},
        {"savesetting", &savesetting},
        {"requestservice", &requestservice},
        {"formbuilder", &formbuilder},
    };
    return list;
}

}  // namespace tovimar::router::directory
