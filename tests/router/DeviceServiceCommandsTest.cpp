// The commands that use the device's services: `contactaddd` with the address
// book and its permission, `torch` and `torchstatus` with the camera's torch,
// and `scanner` with the barcode reader decoding pictures of codes made here.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "platform/core/Environment.h"
#include "platform/services/AddressBook.h"
#include "platform/services/Analytics.h"
#include "platform/services/Torch.h"
#include "platform/ui/BarcodeReader.h"
#include "support/BarcodeImages.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using platform::AddressBookAuthorization;
using platform::AddressBookStore;
using platform::PersonRecord;
using platform::ui::BarcodeReaderController;

// ---- contacts ----

class Contact : public ::testing::Test {
protected:
    // Every contact test starts on the device named by the default argument, with address-book
    // access already granted; subclasses change the device or the access.
    explicit Contact(const std::string& device = "iphone6") : t(onDevice(device)) {
        store().setAuthorizationStatus(AddressBookAuthorization::Authorized);
    }
    static TestAppOptions onDevice(const std::string& device) {
        TestAppOptions o;
        o.device = device;
        return o;
    }
    AddressBookStore& store() { return AddressBookStore::current(); }
    // An empty string stands for no alert, so comparing with "" asserts that none is up.
    std::string alert() { return t.topAlert() ? t.topAlert()->describe() : ""; }
    // Taps button 0 only when an alert is up, so the alert read later is the next command's.
    void closeAlert() {
        if (auto* a = t.topAlert()) a->tapButton(0);
    }
    TestApp t;
};

// Payload fields are split at "@@@$$$" and read in order as name, phones, mail and web address,
// where "NONE" adds no entry. The whole decoded name goes into the first name, the last name is
// one blank, and each comma-separated phone gets its own main-phone entry.
TEST_F(Contact, IsAddedWithItsNamePhonesAndNoneForMissingMailAndAddress) {
    EXPECT_FALSE(t.navigate("contactaddd:Ann%20Lee@@@$$$555,666@@@$$$NONE@@@$$$NONE"));
    ASSERT_EQ(store().people().size(), 1u);
    const PersonRecord& p = store().people()[0];
    EXPECT_EQ(p.firstName, "Ann Lee");
    EXPECT_EQ(p.lastName, " ");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(p.phones, (Entries{{platform::kLabelMainPhone, "555"}, {platform::kLabelMainPhone, "666"}}));
    EXPECT_TRUE(p.emails.empty());
    EXPECT_TRUE(p.urls.empty());
    EXPECT_EQ(alert(), R"("Contact Added" | "" | ["OK"])");
}

// An empty phone field still yields one empty main-phone number. The mail gets the work label, and
// the fourth field becomes a home-page URL entry.
TEST_F(Contact, MailAndAddressAreLabelledAndAnEmptyPhoneListGivesOneEmptyNumber) {
    EXPECT_FALSE(t.navigate("contactaddd:Bo@@@$$$@@@$$$bo@x.test@@@$$$http://bo.test"));
    ASSERT_EQ(store().people().size(), 1u);
    const PersonRecord& p = store().people()[0];
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(p.phones, (Entries{{platform::kLabelMainPhone, ""}}));
    EXPECT_EQ(p.emails, (Entries{{platform::kLabelWork, "bo@x.test"}}));
    EXPECT_EQ(p.urls, (Entries{{platform::kLabelHomePage, "http://bo.test"}}));
}

// A name that does not decode is stored empty, and the contact is still added.
TEST_F(Contact, AnUndecodableNameIsEmpty) {
    EXPECT_FALSE(t.navigate("contactaddd:%FF@@@$$$1@@@$$$NONE@@@$$$NONE"));
    ASSERT_EQ(store().people().size(), 1u);
    EXPECT_EQ(store().people()[0].firstName, "");
}

// On the default device, a second contact with the same first name is refused with an alert naming
// it. The alert from the first add is closed first, so the second alert is the one read.
TEST_F(Contact, OnAPhoneANameAlreadyThereIsNotAddedTwice) {
    t.navigate("contactaddd:Ann@@@$$$1@@@$$$NONE@@@$$$NONE");
    closeAlert();
    t.navigate("contactaddd:Ann@@@$$$2@@@$$$NONE@@@$$$NONE");
    EXPECT_EQ(store().people().size(), 1u);
    EXPECT_EQ(alert(), R"("There can only be one Ann" | "" | ["OK"])");
}

class TabletContact : public Contact {
protected:
    // Runs the same fixture on a tablet device; the base constructor still grants access.
    TabletContact() : Contact("ipad") {}
};

// On a tablet the same name is stored twice, and the usual alert is shown.
TEST_F(TabletContact, OnATabletTheSameNameIsAddedAgain) {
    t.navigate("contactaddd:Ann@@@$$$1@@@$$$NONE@@@$$$NONE");
    closeAlert();
    t.navigate("contactaddd:Ann@@@$$$2@@@$$$NONE@@@$$$NONE");
    EXPECT_EQ(store().people().size(), 2u);
    EXPECT_EQ(alert(), R"("Contact Added" | "" | ["OK"])");
}

// The access state before the command, the answer given if the user is asked, and whether the
// contact should then be stored.
struct PermissionCase {
    AddressBookAuthorization status;
    bool answer;  // what the user says when asked
    bool added;
};

class ContactPermission : public Contact, public ::testing::WithParamInterface<PermissionCase> {};

// The access answer matters only while access is NotDetermined: Denied and Restricted refuse even
// with a yes. runUntilIdle runs queued work so the answer has been handled before the people are
// counted.
TEST_P(ContactPermission, TheContactIsAddedOnlyWithAccess) {
    const auto& c = GetParam();
    store().setAuthorizationStatus(c.status);
    store().setAccessAnswer(c.answer);
    EXPECT_FALSE(t.navigate("contactaddd:Cy@@@$$$9@@@$$$NONE@@@$$$NONE"));
    t.runUntilIdle();
    EXPECT_EQ(store().people().size(), c.added ? 1u : 0u);
    EXPECT_EQ(alert(),
              c.added
                  ? R"("Contact Added" | "" | ["OK"])"
                  : R"("Cannot Add Contact" | "You must give the app permission to add the contact first" | ["OK"])");
}

INSTANTIATE_TEST_SUITE_P(Statuses, ContactPermission,
                         ::testing::Values(PermissionCase{AddressBookAuthorization::Denied, true, false},
                                           PermissionCase{AddressBookAuthorization::Restricted, true, false},
                                           PermissionCase{AddressBookAuthorization::NotDetermined, true, true},
                                           PermissionCase{AddressBookAuthorization::NotDetermined, false, false}));

// A failed save stores nothing and gets its own message, different from the one for missing
// access.
TEST_F(Contact, AContactTheAddressBookRefusesToSaveIsReportedNotAdded) {
    store().setFailSaves(true);
    EXPECT_FALSE(t.navigate("contactaddd:Di@@@$$$9@@@$$$NONE@@@$$$NONE"));
    EXPECT_TRUE(store().people().empty());
    EXPECT_EQ(alert(), R"("Cannot Add Contact" | "The contact could not be saved" | ["OK"])");
}

// Three fields, one short of the four needed, add nothing and show no alert.
TEST_F(Contact, FewerThanFourFieldsAddNothing) {
    EXPECT_FALSE(t.navigate("contactaddd:Ann@@@$$$1@@@$$$NONE"));
    EXPECT_TRUE(store().people().empty());
    EXPECT_EQ(alert(), "");
}

// ---- torch ----

TEST(TorchCommand, SwitchesOnAndOffAndTheStatusFollows) {
    // Each torch command flips the torch, from off to on and then from on to off, and the
    // configuration lock is released each time. torchstatus answers the page with '1' while the
    // torch is on and '0' while it is off, and the torch events log one entry per switch.
    TestApp t;
    auto& device = platform::Environment::current().service<platform::CaptureDevice>();
    ASSERT_TRUE(device.hasTorch());
    t.clearEvents();
    t.navigate("torch:");
    EXPECT_EQ(device.torchMode(), platform::TorchMode::On);
    EXPECT_FALSE(device.locked()) << "the lock is given back";
    t.navigate("torchstatus:");
    t.navigate("torch:");
    EXPECT_EQ(device.torchMode(), platform::TorchMode::Off);
    t.navigate("torchstatus:");
    EXPECT_EQ(callsStartingWith(t, "torchstatus"), (std::vector<std::string>{"torchstatus('1')", "torchstatus('0')"}));
    EXPECT_EQ(t.events("torch"), (std::vector<std::string>{"on", "off"}));
}

// The mode is set to Auto under the device's lock. An automatic torch reports '2', and the torch
// command then switches it Off rather than On.
TEST(TorchCommand, AnAutomaticTorchIsSwitchedOff) {
    TestApp t;
    auto& device = platform::Environment::current().service<platform::CaptureDevice>();
    device.lockForConfiguration();
    device.setTorchMode(platform::TorchMode::Auto);
    device.unlockForConfiguration();
    t.clearEvents();
    t.navigate("torchstatus:");
    t.navigate("torch:");
    EXPECT_EQ(device.torchMode(), platform::TorchMode::Off);
    EXPECT_EQ(callsStartingWith(t, "torchstatus"), std::vector<std::string>{"torchstatus('2')"});
}

TEST(TorchCommand, WithoutATorchOrACameraNothingChangesAndTheStatusIsZero) {
    // Runs once with a camera and once without. Since there is no torch either way, torch changes
    // nothing and logs no event, and torchstatus reports '0'. A fresh app is built for each pass.
    for (bool camera : {true, false}) {
        TestApp t;
        auto& device = platform::Environment::current().service<platform::CaptureDevice>();
        device.setHasTorch(false);
        device.setPresent(camera);
        t.clearEvents();
        t.navigate("torch:");
        t.navigate("torchstatus:");
        EXPECT_EQ(device.torchMode(), platform::TorchMode::Off);
        EXPECT_TRUE(t.events("torch").empty());
        EXPECT_EQ(callsStartingWith(t, "torchstatus"), std::vector<std::string>{"torchstatus('0')"});
    }
}

// ---- barcode scanner ----

class Scanner : public ::testing::Test {
protected:
    // Opens the reader through the scanner command and returns whatever reader is visible once
    // queued work has run, or null, which the tests assert against.
    BarcodeReaderController* openReader() {
        EXPECT_FALSE(t.navigate("scanner:"));
        t.runUntilIdle();
        return BarcodeReaderController::visibleReader();
    }
    // Writes the image as a PNG in the scratch directory and returns its path for the reader to
    // scan.
    std::string picture(const std::string& name, const GreyImage& image) {
        auto file = dir.path() / name;
        writePng(file, image);
        return file.string();
    }
    // Declared before the app, so the directory is made before the app and removed after it.
    TempDir dir{"tovimar-codes"};
    TestApp t;
};

TEST_F(Scanner, OpensTheReaderInEveryOrientationWithInterleavedTwoOfFiveOff) {
    auto* reader = openReader();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->supportedInterfaceOrientations(), 30u);
    // Interleaved two of five is the one symbology turned off, and the reader is the only screen
    // presented.
    EXPECT_EQ(reader->disabledSymbologies(), std::vector<int>{platform::ui::symbology::I25});
    EXPECT_EQ(t.presentedScreens(), std::vector<std::string>{"BarcodeReaderController"});
}

TEST_F(Scanner, AQrCodeGoesToThePageWithItsSymbologyAndTheReaderCloses) {
    auto* reader = openReader();
    ASSERT_TRUE(reader);
    t.clearEvents();
    // scanImage returns the count of codes found, here 1.
    auto found = reader->scanImage(picture("qr.png", qrCodeImage("It's 10% off")));
    t.runUntilIdle();
    ASSERT_EQ(found, 1u);
    // The text reaches the page as written; the quote cannot end the page's string.
    EXPECT_EQ(callsStartingWith(t, "barcode_view"),
              std::vector<std::string>{"barcode_view('It\\'s 10% off','QR-Code')"});
    // The reader has closed once the code was sent.
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

TEST_F(Scanner, EveryCodeInThePictureGetsItsOwnPageCall) {
    auto* reader = openReader();
    ASSERT_TRUE(reader);
    t.clearEvents();
    // Two codes in one picture make two page calls. The EAN-13 image is built from twelve digits
    // and read as thirteen: with weights 1 and 3 alternating from the left, 4+0+3+1+3+9=20 plus
    // 3×(0+6+8+3+3+3)=69 makes 89, so the check digit is 1.
    reader->scanImage(picture("two.png", sideBySide(ean13Image("400638133393"), qrCodeImage("shop"))));
    t.runUntilIdle();
    auto calls = callsStartingWith(t, "barcode_view");
    // The calls are sorted so the test does not depend on the order in which the codes are found.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls,
              (std::vector<std::string>{"barcode_view('4006381333931','EAN-13')", "barcode_view('shop','QR-Code')"}));
}

TEST_F(Scanner, AnInterleavedTwoOfFiveCodeIsNotRead) {
    auto* reader = openReader();
    ASSERT_TRUE(reader);
    t.clearEvents();
    // The disabled symbology is found 0 times, the page hears nothing, and the reader stays open.
    EXPECT_EQ(reader->scanImage(picture("i25.png", interleaved2of5Image("12345670"))), 0u);
    EXPECT_TRUE(callsStartingWith(t, "barcode_view").empty());
    EXPECT_EQ(BarcodeReaderController::visibleReader(), reader) << "the reader keeps looking";
}

TEST_F(Scanner, CancelClosesTheReaderAndThePageHearsNothing) {
    auto* reader = openReader();
    ASSERT_TRUE(reader);
    t.clearEvents();
    // Cancel returns to the main screen without any page call.
    reader->cancel();
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    EXPECT_TRUE(callsStartingWith(t, "barcode_view").empty());
}

TEST_F(Scanner, SendsItsScreenViewOnlyWhileAnalyticsHasATracker) {
    // The first opening happens with no tracker and records no screen view. The reader is then
    // dismissed so the second opening can present again.
    openReader();
    t.mainScreen().dismissViewController(false);
    t.runUntilIdle();
    auto& analytics = platform::Analytics::sharedInstance();
    EXPECT_TRUE(analytics.screenViews().empty());
    // Once a tracker exists, the second opening records exactly one screen view.
    analytics.trackerWithTrackingId("UA-1-1");
    openReader();
    EXPECT_EQ(analytics.screenViews(), std::vector<std::string>{"Brivanto Scanner Screen"});
}

}  // namespace
}  // namespace tovimar::test
