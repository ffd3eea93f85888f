// The form uploads as values, before anything is sent: which host each one
// names, its text fields in order (duplicates included), its file parts with
// their names, file names and picture addresses, and the body it encodes to.

#include <gtest/gtest.h>

#include "UploadParts.h"
#include "common/AppSettings.h"
#include "platform/core/Settings.h"
#include "router/AppointmentCommands.h"
#include "router/DirectoryCommands.h"
#include "support/ScratchEnvironment.h"

namespace tovimar::test {
namespace {

using router::FormUpload;
using router::ServiceKeys;
namespace directory = router::directory;
namespace appointments = router::appointments;

// A file part as three strings; the defaulted == compares them member by member.
struct FilePart {
    std::string name, fileName, address;
    bool operator==(const FilePart&) const = default;
};

// Reduces upload.files to FilePart values so expected lists can be written out literally.
std::vector<FilePart> filesOf(const FormUpload& upload) {
    std::vector<FilePart> out;
    for (const auto& f : upload.files) out.push_back({f.name, f.fileName, f.address});
    return out;
}

std::vector<std::string> fieldNames(const FormUpload& upload) {
    std::vector<std::string> out;
    // Names only, in order, with duplicates kept.
    for (const auto& [name, value] : upload.fields) out.push_back(name);
    return out;
}

// The first field with that name; "<missing>" makes an absent field show up in the failure text.
std::string valueOf(const FormUpload& upload, const std::string& name) {
    for (const auto& [n, v] : upload.fields)
        if (n == name) return v;
    return "<missing>";
}

class UploadRequests : public ::testing::Test {
protected:
    ScratchEnvironment scratch;
    // Service name "app7" and reseller "shop.test", which give the host app7.shop.test in the path
    // tests.
    ServiceKeys keys{"app7", "shop.test"};
};

// ---- hosts ----

struct UploadHostCase {
    // Together with reseller, the two ServiceKeys; in the ordinary case the host is the two joined
    // by a dot.
    const char* servernamekulo;
    const char* reseller;
    const char* listingHost;    // the directory listing
    const char* directoryHost;  // the other directory uploads
};

class UploadHosts : public ::testing::TestWithParam<UploadHostCase> {};

TEST_P(UploadHosts, FollowTheBuildersRules) {
    ScratchEnvironment scratch;
    auto& s = platform::Settings::current();
    // These three settings decide the special hosts in the cases below.
    s.set(settings::kBuilderDomain, "builder.test");
    s.set(settings::kBuilderServiceHost, "services.builder.test");
    s.set(settings::kBuilderDevelopmentHost, "dev.builder.test");
    const auto& c = GetParam();
    ServiceKeys keys{c.servernamekulo, c.reseller};
    EXPECT_EQ(router::directoryListingHost(keys), c.listingHost);
    EXPECT_EQ(router::directoryHost(keys), c.directoryHost);
    // The appointment and sign-up uploads take the service host as it stands.
    EXPECT_EQ(appointments::signupUpload(numberedFields(11), keys).host,
              std::string(c.servernamekulo) + "." + c.reseller);
}

// An ordinary pair gives app7.shop.test; with the development host as reseller only the listing
// goes there; a join equal to the builder domain goes to its service host; empty keys give ".".
INSTANTIATE_TEST_SUITE_P(
    Keys, UploadHosts,
    ::testing::Values(UploadHostCase{"app7", "shop.test", "app7.shop.test", "app7.shop.test"},
                      // The development host stands alone, for the listing only.
                      UploadHostCase{"app7", "dev.builder.test", "dev.builder.test", "app7.dev.builder.test"},
                      // The builder's own domain becomes its service host.
                      UploadHostCase{"builder", "test", "services.builder.test", "services.builder.test"},
                      // Missing keys give a host that resolves nowhere.
                      UploadHostCase{"", "", ".", "."}));

TEST_F(UploadRequests, TheFormBuilderAlwaysGoesToTheBuildersServiceHost) {
    platform::Settings::current().set(settings::kBuilderServiceHost, "services.builder.test");
    // No keys are passed; the host comes from kBuilderServiceHost alone, and the app name is an
    // argument.
    auto upload = directory::formBuilderUpload(numberedFields(11), "Shop");
    EXPECT_EQ(upload.host, "services.builder.test");
    EXPECT_EQ(upload.url, "http://services.builder.test/formbuilder/send-custom-mail-template");
}

TEST_F(UploadRequests, EachCommandHasItsPath) {
    // The field counts are the payload sizes these commands take: 32, 19, 5, 14, 19 and 11.
    EXPECT_EQ(directory::listingUpload(numberedFields(32), keys).url,
              "http://app7.shop.test/directory/save-mobile-listing");
    EXPECT_EQ(directory::entryUpload(numberedFields(19), keys).url, "http://app7.shop.test/directory/mobile-add-data");
    EXPECT_EQ(directory::profileUpload(numberedFields(5), keys).url,
              "http://app7.shop.test/directory/directory-setting");
    EXPECT_EQ(directory::serviceRequestUpload(numberedFields(14), keys).url,
              "http://app7.shop.test/directory/insert-list-form-bulder");
    EXPECT_EQ(appointments::appointmentFilesUpload(numberedFields(19), keys).url,
              "http://app7.shop.test/formbuilder/send-appointment-custom");
    EXPECT_EQ(appointments::signupUpload(numberedFields(11), keys).url,
              "http://app7.shop.test/appuser/user-registration-save");
}

TEST_F(UploadRequests, WaitTwentySecondsOfSilenceAndRetryTwiceThirtyForTheAppointmentFiles) {
    auto listing = directory::listingUpload(numberedFields(32), keys);
    auto appointment = appointments::appointmentFilesUpload(numberedFields(19), keys);
    // The listing waits 20 seconds of silence and the appointment files 30.
    EXPECT_EQ(listing.inactivityTimeout, 20);
    EXPECT_EQ(appointment.inactivityTimeout, 30);
    // An empty list of file contents, as the listing has no pictures to read.
    auto request = listing.request({});
    EXPECT_EQ(request.inactivityTimeout, 20);
    EXPECT_EQ(request.retries, 2);
    EXPECT_EQ(request.timeout, 0) << "a slow upload that still moves is not cut off";
}

// ---- the directory listing ----

TEST_F(UploadRequests, TheListingSendsItsThirtyOneFieldsDecodedInFieldOrder) {
    auto fields = numberedFields(32);
    // Percent-escaped in the payload; the upload holds it decoded.
    fields[1] = "Caf%C3%A9%20Rosa";
    // The last field is the picture list, not a text field, which is why 32 fields give 31 names.
    fields[31] = "";
    auto upload = directory::listingUpload(fields, keys);
    std::vector<std::string> expected = {
        "catId",          "heading",        "summary",         "body",
        "emailLabel",     "email",          "urlLabel",        "url",
        "callLabel",      "call",           "addressLabel",    "address",
        "openTableLabel", "openTableUrl",   "youtubeUrl",      "rssFeedUrl",
        "radioPlsUrl",    "customTrackUrl", "customTrackName", "customTrackDescription",
        "launchMap",      "appId",          "appName",         "appOwnerEmail",
        "appOwnerName",   "userEmail",      "appUserName",     "dirName",
        "bodyImage",      "resellerId",     "listId"};
    EXPECT_EQ(fieldNames(upload), expected);
    EXPECT_EQ(valueOf(upload, "heading"), "Caf\xC3\xA9 Rosa");
    // Field i carries payload field i, so listId takes f30.
    EXPECT_EQ(valueOf(upload, "listId"), "f30");
}

TEST_F(UploadRequests, ListingPicturesKeepTheirPlaceInTheList) {
    auto fields = numberedFields(32);
    // The leading comma gives an empty first entry, which yields no part but keeps the numbering,
    // so the pictures are parts 1 and 2.
    fields[31] = ",/pics/a.jpg,/pics/b.jpg";
    auto upload = directory::listingUpload(fields, keys);
    EXPECT_EQ(filesOf(upload), (std::vector<FilePart>{{"uploadedfile1", "/pics/a.jpg", "/pics/a.jpg"},
                                                      {"uploadedfile2", "/pics/b.jpg", "/pics/b.jpg"}}));
    // Any file part makes the upload multipart.
    EXPECT_TRUE(upload.multipart());
}

TEST_F(UploadRequests, AListingWithoutPicturesIsAUrlEncodedForm) {
    auto fields = numberedFields(32);
    // Decoded once to "a b&c=d", encoded again in the body; formPairs decodes it, so "&" and "="
    // survive as data.
    fields[0] = "a%20b%26c%3Dd";
    fields[31] = "";
    auto request = directory::listingUpload(fields, keys).request({});
    EXPECT_EQ(headerOf(request, "Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    auto pairs = formPairs(request.body);
    ASSERT_EQ(pairs.size(), 31u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"catId", "a b&c=d"}));
    EXPECT_EQ(request.method, "POST");
}

// ---- the directory entry and its media kinds ----

struct MediaCase {
    // Payload field 14.
    const char* mediaType;
    // Payload field 16; for audio it picks the extra field.
    const char* launchMap;
    NamedValues after;                  // fields added after `listId`
    std::vector<std::string> pictures;  // file names of the file parts
};

class EntryMedia : public ::testing::TestWithParam<MediaCase> {};

TEST_P(EntryMedia, AddsTheFieldsOrPicturesOfItsKind) {
    ScratchEnvironment scratch;
    const auto& c = GetParam();
    auto fields = numberedFields(19);
    fields[14] = c.mediaType;
    // A percent-escaped URL holding a comma: image splits it as a picture list, the other kinds
    // decode it whole.
    fields[15] = "http%3A%2F%2Fmedia.test%2Fa,b";
    fields[16] = c.launchMap;
    auto upload = directory::entryUpload(fields, {"app7", "shop.test"});
    ASSERT_GE(upload.fields.size(), 18u);
    // The first 18 fields are the same for every kind; only the fields after listId differ.
    NamedValues head(upload.fields.begin(), upload.fields.begin() + 18);
    EXPECT_EQ(head[13].first, "openTableUrl");
    EXPECT_EQ(head[14], (std::pair<std::string, std::string>{"mediaType", c.mediaType}));
    EXPECT_EQ(head[15], (std::pair<std::string, std::string>{"launchMap", c.launchMap}));
    EXPECT_EQ(head[16].first, "userEmail");
    EXPECT_EQ(head[17].first, "listId");
    EXPECT_EQ(NamedValues(upload.fields.begin() + 18, upload.fields.end()), c.after);
    std::vector<std::string> pictures;
    for (const auto& f : upload.files) pictures.push_back(f.name + " " + f.fileName);
    EXPECT_EQ(pictures, c.pictures);
}

// Video adds youtubeUrl; audio picks radioPlsUrl for rssradio, customTrackUrl for customlist, and
// rssFeedUrl with mediaType "soundrss" for anything else; text adds nothing; a repeated mediaType
// name is kept.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EntryMedia,
    ::testing::Values(
        // The picture list is taken as the page wrote it.
        MediaCase{"image", "any", {}, {"uploadedfile0 http%3A%2F%2Fmedia.test%2Fa", "uploadedfile1 b"}},
        MediaCase{"video", "", {{"mediaType", "video"}, {"youtubeUrl", "http://media.test/a,b"}}, {}},
        MediaCase{"audio", "rssradio", {{"mediaType", "rssradio"}, {"radioPlsUrl", "http://media.test/a,b"}}, {}},
        MediaCase{
            "audio", "customlist", {{"mediaType", "customlist"}, {"customTrackUrl", "http://media.test/a,b"}}, {}},
        MediaCase{"audio", "map", {{"mediaType", "soundrss"}, {"rssFeedUrl", "http://media.test/a,b"}}, {}},
        MediaCase{"text", "", {}, {}}));

// ---- profile and service request ----

TEST_F(UploadRequests, TheProfileAlwaysSendsItsPictureEvenWithoutAnAddress) {
    auto fields = numberedFields(5);
    // An empty address still yields the picture part, with an empty file name and an empty
    // address.
    fields[4] = "";
    auto upload = directory::profileUpload(fields, keys);
    EXPECT_EQ(fieldNames(upload), (std::vector<std::string>{"name", "email", "address", "appId"}));
    EXPECT_EQ(filesOf(upload), (std::vector<FilePart>{{"imageupload", "", ""}}));
    // One empty content is passed for the one file; the body holds four text parts and the picture
    // part last.
    auto parts = multipartParts(upload.request({""}));
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 5u);
    EXPECT_EQ(parts->back().name, "imageupload");
    EXPECT_EQ(parts->back().contentType, "image/jpeg");
    EXPECT_EQ(parts->back().data, "");
}

TEST_F(UploadRequests, AServiceRequestSendsOnePartPerPictureNamedByItsFileName) {
    auto fields = numberedFields(14);
    // Escaped in the payload, and sent escaped, unlike most fields.
    fields[0] = "app%2F7";
    // File names and addresses are two comma lists, paired by position.
    fields[10] = "one.jpg,two.jpg";
    fields[11] = "/p/1.jpg,/p/2.jpg";
    auto upload = directory::serviceRequestUpload(fields, keys);
    EXPECT_EQ(fieldNames(upload),
              (std::vector<std::string>{"appId", "ownerEmailId", "pageId", "categoryId", "dirPageId", "name", "phone",
                                        "address", "budget", "requirement", "appName", "heading"}));
    EXPECT_EQ(valueOf(upload, "appId"), "app%2F7") << "the app id goes as the page wrote it";
    // appName takes payload field 12.
    EXPECT_EQ(valueOf(upload, "appName"), "f12");
    EXPECT_EQ(filesOf(upload), (std::vector<FilePart>{{"uploadedfile0", "one.jpg", "/p/1.jpg"},
                                                      {"uploadedfile1", "two.jpg", "/p/2.jpg"}}));
}

TEST_F(UploadRequests, AServiceRequestWithoutPicturesStillSendsPartZeroAndShortNameListsGiveEmptyNames) {
    auto fields = numberedFields(14);
    fields[10] = "first.jpg";
    fields[11] = "";
    // An empty address list still gives part 0 with the first name.
    EXPECT_EQ(filesOf(directory::serviceRequestUpload(fields, keys)),
              (std::vector<FilePart>{{"uploadedfile0", "first.jpg", ""}}));
    fields[11] = "/a.jpg,/b.jpg";
    // Two addresses but one name: the second part gets an empty file name.
    EXPECT_EQ(filesOf(directory::serviceRequestUpload(fields, keys)),
              (std::vector<FilePart>{{"uploadedfile0", "first.jpg", "/a.jpg"}, {"uploadedfile1", "", "/b.jpg"}}));
}

// ---- the form builder ----

struct FormBuilderCase {
    // 11, 12 or 13 payload fields.
    std::size_t fieldCount;
    std::vector<std::string> lastNames;  // the field names after `appName`
};

class FormBuilderFields : public ::testing::TestWithParam<FormBuilderCase> {};

TEST_P(FormBuilderFields, SendTheOptionalFieldsOnlyWhenThePayloadHasThem) {
    ScratchEnvironment scratch;
    const auto& c = GetParam();
    // The app name comes from this argument, not from the payload.
    auto upload = directory::formBuilderUpload(numberedFields(c.fieldCount), "Shop");
    std::vector<std::string> names = fieldNames(upload);
    std::vector<std::string> expected = {"appId",    "formPageId", "emailId",   "subject",    "totalFile",
                                         "formName", "formData",   "formLabel", "formFields", "appName"};
    expected.insert(expected.end(), c.lastNames.begin(), c.lastNames.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(valueOf(upload, "appName"), "Shop");
}

// A twelfth field adds dirListid; a thirteenth adds mailHeadingText ahead of it.
INSTANTIATE_TEST_SUITE_P(Counts, FormBuilderFields,
                         ::testing::Values(FormBuilderCase{11, {}}, FormBuilderCase{12, {"dirListid"}},
                                           FormBuilderCase{13, {"mailHeadingText", "dirListid"}}));

TEST_F(UploadRequests, FormBuilderListsLoseTheItemAfterTheirLastComma) {
    auto fields = numberedFields(11);
    // The trailing comma's empty last item is dropped, leaving two parts.
    fields[8] = "/p/a.jpg,/p/b.jpg,";
    fields[10] = "a.jpg,b.jpg,";
    EXPECT_EQ(filesOf(directory::formBuilderUpload(fields, "")),
              (std::vector<FilePart>{{"uploadedfile0", "a.jpg", "/p/a.jpg"}, {"uploadedfile1", "b.jpg", "/p/b.jpg"}}));
    fields[8] = "";
    fields[10] = "";
    // Empty lists give no file parts at all.
    EXPECT_TRUE(directory::formBuilderUpload(fields, "").files.empty());
}

TEST_F(UploadRequests, FormBuilderDataTurnsEachSlashQuoteIntoABackslashQuote) {
    auto fields = numberedFields(11);
    // Decoding gives /" pairs, and each one becomes \", so the quotes arrive backslash-escaped.
    fields[6] = "%7B/%22name/%22:/%22Ann%20B/%22%7D";
    EXPECT_EQ(valueOf(directory::formBuilderUpload(fields, ""), "formData"), R"({\"name\":\"Ann B\"})");
}

// ---- appointment files and sign-up ----

TEST_F(UploadRequests, AppointmentFilesAreNumberedInTheirPartAndFileNames) {
    auto fields = numberedFields(19);
    // Part names are "uploadedfile<i>" and file names "uploadfile<i>"; the trailing comma adds no
    // part.
    fields[18] = "/p/a.jpg,/p/b.jpg,";
    auto upload = appointments::appointmentFilesUpload(fields, keys);
    EXPECT_EQ(filesOf(upload), (std::vector<FilePart>{{"uploadedfile0", "uploadfile0", "/p/a.jpg"},
                                                      {"uploadedfile1", "uploadfile1", "/p/b.jpg"}}));
    std::vector<std::string> names = fieldNames(upload);
    // 19 payload fields give 17 text fields.
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names.front(), "appId");
    EXPECT_EQ(names[13], "userDeviceToken");
    EXPECT_EQ(names.back(), "formFields");
}

TEST_F(UploadRequests, SignUpPicturesOfOnlyACommaAreOneEmptyPartAndNoneIsAUrlEncodedForm) {
    auto fields = numberedFields(11);
    fields[3] = "p%40ss%20word";
    // A lone comma gives one part with an empty address, not none.
    fields[6] = ",";
    auto upload = appointments::signupUpload(fields, keys);
    EXPECT_EQ(fieldNames(upload), (std::vector<std::string>{"appId", "name", "email", "password", "phone", "formData",
                                                            "formLabel", "formFields", "authoStatus"}));
    // The password is percent-decoded.
    EXPECT_EQ(valueOf(upload, "password"), "p@ss word");
    EXPECT_EQ(filesOf(upload), (std::vector<FilePart>{{"uploadedfile0", "uploadfile0", ""}}));
    EXPECT_TRUE(multipartParts(upload.request({""})));
    fields[6] = "";
    // Without pictures the sign-up becomes a URL-encoded form.
    auto request = appointments::signupUpload(fields, keys).request({});
    EXPECT_EQ(headerOf(request, "Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
}

// ---- the body ----

TEST_F(UploadRequests, AMultipartBodySendsEveryTextFieldFirstThenTheFilesInOrder) {
    FormUpload upload("app7.shop.test", "/x");
    // Fields and files are added in turn; the body still sends both fields first, in their own
    // order.
    upload.addField("mediaType", "audio");
    upload.addFile("uploadedfile0", "a \"quoted\".jpg", "/a");
    upload.addField("mediaType", "rssradio");
    upload.addFile("uploadedfile1", "", "/b");
    // The length is given so the embedded zero byte is kept; contents go to the files by position.
    auto request = upload.request({std::string("\xFF\xD8\x00jpeg", 7), "png bytes"});
    auto type = headerOf(request, "Content-Type").value_or("");
    EXPECT_TRUE(type.starts_with("multipart/form-data; charset=utf-8; boundary=")) << type;
    auto parts = multipartParts(request);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 4u);
    EXPECT_EQ(textParts(*parts), (NamedValues{{"mediaType", "audio"}, {"mediaType", "rssradio"}}));
    EXPECT_EQ((*parts)[2].name, "uploadedfile0");
    // The quoted file name comes back intact after parsing.
    EXPECT_EQ((*parts)[2].fileName, "a \"quoted\".jpg");
    EXPECT_EQ((*parts)[2].contentType, "image/jpeg");
    EXPECT_EQ((*parts)[2].data, std::string("\xFF\xD8\x00jpeg", 7));
    // Every file part is sent as image/jpeg, whatever its content.
    EXPECT_EQ((*parts)[3].contentType, "image/jpeg") << "whatever the bytes are";
}

TEST_F(UploadRequests, TheSettingsMaySendTheBuildersHostsElsewhere) {
    // The address replaces the scheme and host in the URL, but the host field keeps the
    // key-derived name.
    platform::Settings::current().set(settings::kResellerServiceAddress, "http://127.0.0.1:9");
    // This setting overrides the default inactivity timeout.
    platform::Settings::current().set(settings::kUploadInactivityTimeout, "1.5");
    auto upload = directory::profileUpload(numberedFields(5), keys);
    EXPECT_EQ(upload.host, "app7.shop.test");
    EXPECT_EQ(upload.url, "http://127.0.0.1:9/directory/directory-setting");
    EXPECT_EQ(upload.inactivityTimeout, 1.5);
}

// ---- the share text of a directory entry ----

TEST_F(UploadRequests, TheDirectoryShareTextBreaksLinesAndListsTheLinks) {
    // Field 0 is unused; the heading is decoded, "<br>" becomes a newline, "Features:" starts a
    // new paragraph, and links are split on "@@".
    std::vector<std::string> fields = {"", "Caf%C3%A9", "Open<br>daily", "Good%20food%20Features:wifi<br>parking",
                                       "http://a.test@@http://b.test"};
    EXPECT_EQ(directory::directoryShareText(fields),
              "Header:Caf\xC3\xA9 \n\nSummary:Open\ndaily \n\nBody: Good food \n\nFeatures:wifi\nparking \n\n "
              "Url: http://a.test\nUrl: http://b.test\n");
    fields[4] = "";
    // With no links the text still ends in one empty "Url: " line.
    EXPECT_TRUE(directory::directoryShareText(fields).ends_with(" \n\n Url: \n"));
}

}  // namespace
}  // namespace tovimar::test
