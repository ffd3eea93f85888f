// The device stand-ins behind the page's device commands: the camera's torch,
// the address book, and the barcode decoder on pictures made at test time.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/Settings.h"
#include "platform/services/AddressBook.h"
#include "platform/services/Torch.h"
#include "platform/ui/BarcodeReader.h"
#include "platform/ui/Image.h"
#include "support/BarcodeImages.h"
#include "support/TempFiles.h"

namespace {

using namespace platform;
using namespace tovimar::test;
using platform::ui::BarcodeSymbol;
using platform::ui::decodeBarcodes;
namespace symbology = platform::ui::symbology;

// One environment on a temporary sandbox and an empty bundle, on a chosen device.
class StandIns : public ::testing::Test {
protected:
    // Destroys the current environment before building the next, so accessors used afterwards,
    // such as CaptureDevice::defaultVideoDevice() and AddressBookStore::current(), answer for the
    // new run. Tests call it inside loops to give each case fresh state.
    void makeEnvironment(const std::string& device) {
        env_.reset();
        EnvironmentOptions o;
        o.home = home_.path();
        o.bundle = bundle_.path();
        o.device = device;
        env_ = std::make_unique<Environment>(o);
    }
    void SetUp() override { makeEnvironment("iphone6"); }
    // Returns the lines the environment's recorder holds for one kind, such as "torch" or
    // "contact", in the order they were recorded.
    std::vector<std::string> events(const std::string& kind) { return env_->recorder().texts(kind); }
    RunLoop& loop() { return env_->runLoop(); }

    TempDir home_{"tovimar-home"};
    TempDir bundle_{"tovimar-bundle"};
    std::unique_ptr<Environment> env_;
};

// ---- torch ----

using Torch = StandIns;

TEST_F(Torch, CameraAndTorchFollowTheDeviceProfile) {
    struct Case {
        std::string device;
        bool camera;
        bool torch;
    };
    // Per profile: the ipad has a camera but no torch, and the simulator profile has no camera, so
    // defaultVideoDevice returns nullptr there. Each device starts with the torch off.
    for (const Case& c : {Case{"iphone6", true, true}, Case{"iphone4", true, true}, Case{"ipad", true, false},
                          Case{"iphone-simulator", false, false}}) {
        makeEnvironment(c.device);
        CaptureDevice* device = CaptureDevice::defaultVideoDevice();
        EXPECT_EQ(device != nullptr, c.camera) << c.device;
        if (device) {
            EXPECT_EQ(device->hasTorch(), c.torch) << c.device;
            EXPECT_EQ(device->torchMode(), TorchMode::Off) << c.device;
        }
    }
}

TEST_F(Torch, ModeChangesOnlyWhileLockedAndEachChangeIsRecorded) {
    CaptureDevice* device = CaptureDevice::defaultVideoDevice();
    ASSERT_NE(device, nullptr);
    // Changing the mode needs lockForConfiguration first; a refused change returns false and
    // leaves the mode as it was.
    EXPECT_FALSE(device->setTorchMode(TorchMode::On)) << "not locked";
    EXPECT_EQ(device->torchMode(), TorchMode::Off);

    ASSERT_TRUE(device->lockForConfiguration());
    EXPECT_TRUE(device->locked());
    EXPECT_TRUE(device->setTorchMode(TorchMode::On));
    EXPECT_TRUE(device->setTorchMode(TorchMode::On));  // no change: nothing recorded
    EXPECT_TRUE(device->setTorchMode(TorchMode::Auto));
    device->unlockForConfiguration();
    EXPECT_FALSE(device->locked());
    // After unlocking, the change to Off is refused, so the mode stays Auto; the recorder holds
    // only the two real changes, "on" and "auto".
    EXPECT_FALSE(device->setTorchMode(TorchMode::Off));
    EXPECT_EQ(device->torchMode(), TorchMode::Auto);

    EXPECT_EQ(CaptureDevice::defaultVideoDevice(), device) << "one device per environment";
    EXPECT_EQ(events("torch"), (std::vector<std::string>{"on", "auto"}));
}

TEST_F(Torch, ADeviceWithoutATorchNeverLightsOne) {
    makeEnvironment("ipad");
    CaptureDevice* device = CaptureDevice::defaultVideoDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->lockForConfiguration());
    // A device without a torch refuses On even while locked, and no torch event is recorded.
    EXPECT_FALSE(device->setTorchMode(TorchMode::On));
    EXPECT_EQ(device->torchMode(), TorchMode::Off);
    EXPECT_TRUE(events("torch").empty());
}

TEST_F(Torch, TakingTheTorchOrTheCameraAwayLeavesTheTorchOff) {
    CaptureDevice* device = CaptureDevice::defaultVideoDevice();
    ASSERT_NE(device, nullptr);
    device->lockForConfiguration();
    device->setTorchMode(TorchMode::On);
    // Taking the torch away turns it off. Marking the camera absent hides it from
    // defaultVideoDevice, and when it comes back the torch is off and the earlier lock is gone.
    device->setHasTorch(false);
    EXPECT_EQ(device->torchMode(), TorchMode::Off);

    device->setHasTorch(true);
    device->setTorchMode(TorchMode::On);
    device->setPresent(false);
    EXPECT_EQ(CaptureDevice::defaultVideoDevice(), nullptr);
    device->setPresent(true);
    EXPECT_EQ(CaptureDevice::defaultVideoDevice()->torchMode(), TorchMode::Off);
    EXPECT_FALSE(device->locked()) << "a camera that went away holds no lock";
}

TEST_F(Torch, EveryRunStartsWithTheTorchOff) {
    CaptureDevice* device = CaptureDevice::defaultVideoDevice();
    device->lockForConfiguration();
    device->setTorchMode(TorchMode::On);
    // A new environment on the same profile starts with the torch off, whatever the previous run
    // left.
    makeEnvironment("iphone6");
    EXPECT_EQ(CaptureDevice::defaultVideoDevice()->torchMode(), TorchMode::Off);
}

// ---- address book ----

using Contacts = StandIns;

TEST_F(Contacts, CompositeNameJoinsFirstAndLastName) {
    struct Case {
        std::string first, last, composite;
    };
    // The joining space goes in only when both names are non-empty. A last name of one space still
    // counts, so "Ann" + " " + " " gives "Ann  " with two spaces.
    for (const Case& c : {Case{"Ann", "Lee", "Ann Lee"}, Case{"Ann", "", "Ann"}, Case{"", "Lee", "Lee"},
                          Case{"", "", ""}, Case{"Ann", " ", "Ann  "}, Case{"Zoë", "Ørsted", "Zoë Ørsted"}}) {
        PersonRecord p;
        p.firstName = c.first;
        p.lastName = c.last;
        EXPECT_EQ(p.compositeName(), c.composite) << "'" << c.first << "' '" << c.last << "'";
    }
}

TEST_F(Contacts, TheUsersAnswerArrivesOnALaterTurnAndDecidesTheStatus) {
    struct Case {
        bool grant;
        AddressBookAuthorization status;
        const char* event;
    };
    for (const Case& c : {Case{true, AddressBookAuthorization::Authorized, "granted"},
                          Case{false, AddressBookAuthorization::Denied, "refused"}}) {
        // Each case gets a fresh environment, so the status starts as NotDetermined and the
        // recorder is empty.
        makeEnvironment("iphone6");
        AddressBookStore::current().setAccessAnswer(c.grant);
        ASSERT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::NotDetermined);
        std::vector<bool> answers;
        AddressBook book;
        book.requestAccess([&](bool granted) { answers.push_back(granted); });
        book.requestAccess([&](bool granted) { answers.push_back(granted); });  // asked before the answer came
        EXPECT_TRUE(answers.empty()) << "the answer comes on a later turn";
        EXPECT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::NotDetermined);
        // Both callbacks wait for the run loop. When it turns, each receives the single answer and
        // the status takes it. One "contact-access" line shows the user was asked once for two
        // requests.
        loop().runUntilIdle();
        EXPECT_EQ(answers, (std::vector<bool>{c.grant, c.grant}));
        EXPECT_EQ(AddressBook::authorizationStatus(), c.status);
        EXPECT_EQ(events("contact-access"), std::vector<std::string>{c.event}) << "the user is asked once";
    }
}

TEST_F(Contacts, ADecidedStatusAnswersWithoutAskingTheUser) {
    struct Case {
        AddressBookAuthorization status;
        bool granted;
    };
    for (const Case& c :
         {Case{AddressBookAuthorization::Authorized, true}, Case{AddressBookAuthorization::Denied, false},
          Case{AddressBookAuthorization::Restricted, false}}) {
        makeEnvironment("iphone6");
        auto& store = AddressBookStore::current();
        store.setAuthorizationStatus(c.status);
        store.setAccessAnswer(!c.granted);  // would give the other answer if asked
        std::vector<bool> answers;
        AddressBook().requestAccess([&](bool granted) { answers.push_back(granted); });
        EXPECT_TRUE(answers.empty());
        // When the status is already decided, the callback still comes on a later turn and answers
        // from the status, with Restricted counting as refused. Nobody is asked, so no
        // "contact-access" line appears.
        loop().runUntilIdle();
        EXPECT_EQ(answers, std::vector<bool>{c.granted});
        EXPECT_EQ(AddressBook::authorizationStatus(), c.status);
        EXPECT_TRUE(events("contact-access").empty());
    }
}

// Builds a record with fixed contact lists: two phones under the same label, one e-mail and one
// URL. Only the names vary, so person("", "") serves as the expected lists.
PersonRecord person(const std::string& first, const std::string& last) {
    PersonRecord p;
    p.firstName = first;
    p.lastName = last;
    p.phones = {{kLabelMainPhone, "555-0100"}, {kLabelMainPhone, "555-0101"}};
    p.emails = {{kLabelWork, "ann@example.com"}};
    p.urls = {{kLabelHomePage, "http://example.com/ann"}};
    return p;
}

TEST_F(Contacts, SavingWritesTheAddedRecordsToTheStore) {
    auto& store = AddressBookStore::current();
    store.setAuthorizationStatus(AddressBookAuthorization::Authorized);
    store.addSaved(person("Bob", "Ray"));

    AddressBook book;
    ASSERT_EQ(book.allPeople().size(), 1u);
    // Added records are pending until save: allPeople still lists the people present when this
    // book was opened, and the store is unchanged.
    book.addRecord(person("Ann", " "));
    EXPECT_TRUE(book.hasUnsavedChanges());
    EXPECT_EQ(book.allPeople().size(), 1u) << "the people that were in the book when it was opened";
    EXPECT_TRUE(store.people().size() == 1u) << "nothing is written before saving";

    // Saving appends to the store after what was there, so the new record is at index 1 with its
    // lists intact. It also records one "contact" line named by the record's composite name.
    EXPECT_TRUE(book.save());
    EXPECT_FALSE(book.hasUnsavedChanges());
    ASSERT_EQ(store.people().size(), 2u);
    const PersonRecord& saved = store.people()[1];
    EXPECT_EQ(saved.compositeName(), "Ann  ");
    EXPECT_EQ(saved.phones, person("", "").phones);
    EXPECT_EQ(saved.emails, person("", "").emails);
    EXPECT_EQ(saved.urls, person("", "").urls);
    EXPECT_EQ(events("contact"), std::vector<std::string>{"Ann  "});

    // A book opened after the save reads the store again, so it sees both people.
    AddressBook later;
    ASSERT_EQ(later.allPeople().size(), 2u);
    EXPECT_EQ(later.allPeople()[1].compositeName(), "Ann  ");
}

TEST_F(Contacts, ARefusedSaveWritesNothingAndKeepsTheChanges) {
    struct Case {
        std::string why;
        AddressBookAuthorization status;
        bool failSaves;
    };
    // Three ways a save is refused: the store fails saves while access is granted, access is
    // denied, or access was never asked. In each case the save returns false, the record stays
    // pending, and nothing reaches the store or the recorder.
    for (const Case& c : {Case{"store full", AddressBookAuthorization::Authorized, true},
                          Case{"no access", AddressBookAuthorization::Denied, false},
                          Case{"not asked", AddressBookAuthorization::NotDetermined, false}}) {
        makeEnvironment("iphone6");
        auto& store = AddressBookStore::current();
        store.setAuthorizationStatus(c.status);
        store.setFailSaves(c.failSaves);
        AddressBook book;
        book.addRecord(person("Ann", "Lee"));
        EXPECT_FALSE(book.save()) << c.why;
        EXPECT_TRUE(book.hasUnsavedChanges()) << c.why;
        EXPECT_TRUE(store.people().empty()) << c.why;
        EXPECT_TRUE(events("contact").empty()) << c.why;
    }
}

TEST_F(Contacts, EachRunHasItsOwnStore) {
    AddressBookStore::current().setAuthorizationStatus(AddressBookAuthorization::Authorized);
    AddressBookStore::current().addSaved(person("Ann", "Lee"));
    // The previous run's record and status do not carry over to a new environment.
    makeEnvironment("iphone6");
    EXPECT_TRUE(AddressBookStore::current().people().empty());
    EXPECT_EQ(AddressBook::authorizationStatus(), AddressBookAuthorization::NotDetermined);
}

// ---- barcode decoding ----

class Decoding : public StandIns {
protected:
    // Writes the image as a PNG into the bundle directory and returns its path; reusing a name, as
    // the loop over cases does with "qr.png", overwrites the previous file.
    std::filesystem::path png(const std::string& name, const GreyImage& img) {
        auto file = bundle_.path() / name;
        writePng(file, img);
        return file;
    }
};

TEST_F(Decoding, QrCodesGiveTheirTextAndTheQrSymbologyName) {
    struct Case {
        std::string what;
        std::string text;
    };
    // Texts with quotes, multi-byte characters and runs of '@' and '$' must come back byte for
    // byte, with the name "QR-Code" and symbology::QRCode.
    for (const Case& c : {Case{"web address", "http://example.com/coupon?id=42&x=1"},
                          Case{"quotes and non-ASCII", "It's \"50%\" off — café Ørsted ✓ 日本"},
                          Case{"page separators", "a@@@$$$b,c'd"}}) {
        auto symbols = decodeBarcodes(png("qr.png", qrCodeImage(c.text)));
        ASSERT_TRUE(symbols) << c.what;
        ASSERT_EQ(symbols->size(), 1u) << c.what;
        EXPECT_EQ((*symbols)[0].data, c.text) << c.what;
        EXPECT_EQ((*symbols)[0].typeName, "QR-Code") << c.what;
        EXPECT_EQ((*symbols)[0].type, symbology::QRCode) << c.what;
    }
}

TEST_F(Decoding, JpegPicturesAndTransparentCodesAreReadToo) {
    auto jpeg = bundle_.path() / "qr.jpg";
    // JPEG is lossy, so this checks that the decoder reads a code through compression and not only
    // from exact pixel values.
    writeJpeg(jpeg, qrCodeImage("from a photo", 6));
    auto fromJpeg = decodeBarcodes(jpeg);
    ASSERT_TRUE(fromJpeg);
    ASSERT_EQ(fromJpeg->size(), 1u);
    EXPECT_EQ((*fromJpeg)[0].data, "from a photo");

    // Transparent parts are seen over white, not as the black stored under them.
    auto cutOut = bundle_.path() / "cutout.png";
    writeTransparentPng(cutOut, qrCodeImage("cut out"));
    auto fromCutOut = decodeBarcodes(cutOut);
    ASSERT_TRUE(fromCutOut);
    ASSERT_EQ(fromCutOut->size(), 1u);
    EXPECT_EQ((*fromCutOut)[0].data, "cut out");
}

TEST_F(Decoding, BarCodesGiveTheirDigitsAndSymbologyNames) {
    std::string twelve = "400638133393";
    auto ean = decodeBarcodes(png("ean.png", ean13Image(twelve)));
    ASSERT_TRUE(ean);
    ASSERT_EQ(ean->size(), 1u);
    // The decoder returns all 13 digits, including the check digit the encoder added. With the
    // EAN-13 weights of 1 and 3, the twelve digits sum to 89, so the check digit is (10 - 89 % 10)
    // % 10 = 1, giving "4006381333931".
    EXPECT_EQ((*ean)[0].data, twelve + ean13CheckDigit(twelve));
    EXPECT_EQ((*ean)[0].data, "4006381333931");
    EXPECT_EQ((*ean)[0].typeName, "EAN-13");

    // Interleaved 2 of 5 encodes digits in pairs, so the input has an even count of digits, eight
    // here; its type name is "I2/5".
    auto i25 = decodeBarcodes(png("i25.png", interleaved2of5Image("12345670")));
    ASSERT_TRUE(i25);
    ASSERT_EQ(i25->size(), 1u);
    EXPECT_EQ((*i25)[0].data, "12345670");
    EXPECT_EQ((*i25)[0].typeName, "I2/5");
    EXPECT_EQ((*i25)[0].type, symbology::I25);
}

TEST_F(Decoding, EveryCodeInThePictureIsRead) {
    auto symbols = decodeBarcodes(png("two.png", sideBySide(ean13Image("400638133393"), qrCodeImage("next to it"))));
    ASSERT_TRUE(symbols);
    std::vector<std::string> read;
    for (const BarcodeSymbol& s : *symbols) read.push_back(s.typeName + " " + s.data);
    // The order in which symbols come back is not what is being tested, so the lines are sorted
    // before comparing.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (std::vector<std::string>{"EAN-13 4006381333931", "QR-Code next to it"}));
}

TEST_F(Decoding, APictureOfMorePixelsThanTheCapIsNotRead) {
    auto image = qrCodeImage("counted");
    auto qr = png("qr.png", image);
    // The product is taken as a long so width times height cannot overflow int. A cap one below
    // the picture's pixel count refuses it with std::nullopt, while a cap equal to it reads the
    // code, so the cap is inclusive.
    const long pixels = static_cast<long>(image.width) * image.height;
    env_->settings().set(platform::ui::Image::kMaxPixelsKey, std::to_string(pixels - 1));
    EXPECT_EQ(decodeBarcodes(qr), std::nullopt);
    env_->settings().set(platform::ui::Image::kMaxPixelsKey, std::to_string(pixels));
    EXPECT_EQ(decodeBarcodes(qr)->size(), 1u);
}

TEST_F(Decoding, ASwitchedOffSymbologyIsNotRead) {
    auto i25 = png("i25.png", interleaved2of5Image("12345670"));
    auto qr = png("qr.png", qrCodeImage("hidden"));
    auto both = png("both.png", sideBySide(interleaved2of5Image("12345670"), qrCodeImage("shown")));

    // The second argument lists the symbologies switched off. A picture whose only code is
    // switched off gives an empty list, not std::nullopt, and in the combined picture only the QR
    // code is read.
    EXPECT_EQ(decodeBarcodes(i25, {symbology::I25}), std::vector<BarcodeSymbol>{});
    EXPECT_EQ(decodeBarcodes(qr, {symbology::QRCode}), std::vector<BarcodeSymbol>{});
    EXPECT_EQ(decodeBarcodes(qr, {symbology::I25})->size(), 1u) << "other symbologies stay on";
    auto left = decodeBarcodes(both, {symbology::I25});
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ((*left)[0].typeName, "QR-Code");
}

TEST_F(Decoding, APictureWithoutACodeGivesAnEmptyList) {
    GreyImage picture(200, 120);
    picture.fill(20, 20, 60, 60, 0);  // a black square is no code
    auto symbols = decodeBarcodes(png("plain.png", picture));
    // A readable picture with no code gives an empty list; std::nullopt is kept for files that
    // cannot be read as pictures.
    ASSERT_TRUE(symbols);
    EXPECT_TRUE(symbols->empty());
}

TEST_F(Decoding, WhatIsNotAPictureGivesNoValue) {
    std::string full;
    {
        auto file = png("full.png", qrCodeImage("cut short"));
        full = readFileOrEmpty(file);
    }
    writeFile(bundle_.path() / "note.png", "just some text, not a picture");
    writeFile(bundle_.path() / "short.png", full.substr(0, 40));
    writeFile(bundle_.path() / "empty.png", "");
    // Plain text, a PNG cut off after 40 bytes, an empty file, a file that does not exist and a
    // directory all give std::nullopt.
    for (const char* name : {"note.png", "short.png", "empty.png", "missing.png"})
        EXPECT_EQ(decodeBarcodes(bundle_.path() / name), std::nullopt) << name;
    EXPECT_EQ(decodeBarcodes(bundle_.path()), std::nullopt) << "a folder";
}

}  // namespace
