// The crash report: its SOAP body byte for byte, the request, and the report
// that an exception escaping to the run loop sends to the builder's server.

#include <gtest/gtest.h>

#include <map>

#include "AppTestSupport.h"
#include "app/CrashReport.h"
#include "common/AppSettings.h"
#include "platform/Device.h"
#include "platform/XmlParser.h"

namespace tovimar::test {
namespace {

const char* const kEndpoint = "http://services.example.test/services/utility-soap#crashReport";

TEST(CrashReportBody, IsTheEnvelopeByteForByte) {
    CrashReportFields f{"8.4", "iPhone", "Kim", "Tovimar Sample", "index out of range"};
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SOAP-ENV:Envelope \n"
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" \n"
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" \n"
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" \n"
        "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" \n"
        "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"> \n"
        "<SOAP-ENV:Body> \n"
        "<crashReport xmlns=\"http://services.example.test/services/utility-soap#crashReport\">"
        "<osVersion><![CDATA[ 8.4]]></osVersion>"
        "<apiLevel><![CDATA[]]></apiLevel>"
        "<model><![CDATA[ iPhone]]></model>"
        "<device>Kim</device>"
        "<manufacturer>Apple</manufacturer>"
        "<deviceType><![CDATA[IPhone]]></deviceType>"
        "<appName><![CDATA[Tovimar Sample]]></appName>"
        "<appId><![CDATA[]]></appId>"
        "<appVersion><![CDATA[]]></appVersion>"
        "<crashReport><![CDATA[index out of range]]></crashReport>"
        "                             </crashReport>\n"
        "</SOAP-ENV:Body> \n"
        "</SOAP-ENV:Envelope>";
    EXPECT_EQ(crashReportBody(kEndpoint, f), expected);
}

// The text of each element of a well-formed body, as a server would read it.
std::map<std::string, std::string> readBack(const std::string& body) {
    struct Reader : platform::XmlParserDelegate {
        std::map<std::string, std::string> values;
        std::string text;
        void didStartElement(platform::XmlParser&, const std::string&, const std::string&, const std::string&,
                             const std::map<std::string, std::string>&) override {
            text.clear();
        }
        void foundCharacters(platform::XmlParser&, std::string_view piece) override { text.append(piece); }
        void didEndElement(platform::XmlParser&, const std::string& name, const std::string&,
                           const std::string&) override {
            if (!values.count(name)) values[name] = text;
        }
    } reader;
    platform::XmlParser parser(body);
    parser.setDelegate(&reader);
    EXPECT_TRUE(parser.parse()) << parser.parserError().message;
    return reader.values;
}

TEST(CrashReportBody, DeviceNameAndCDataTerminatorCannotBreakTheDocument) {
    CrashReportFields f{"8.4", "iPad", "Kim's <iPad> & \"co\"", "App ]]> Name",
                        "bad ]]><injected/> text ]]]]> end"};
    auto values = readBack(crashReportBody(kEndpoint, f));
    EXPECT_EQ(values["device"], "Kim's <iPad> & \"co\"");
    EXPECT_EQ(values["appName"], "App ]]> Name");
    EXPECT_EQ(values["crashReport"], "bad ]]><injected/> text ]]]]> end");
    EXPECT_EQ(values.count("injected"), 0u);
    EXPECT_EQ(values["osVersion"], " 8.4");
    EXPECT_EQ(values["model"], " iPad");
}

TEST(CrashReportFields, TabletStillReportsAPhoneFromTheMaker) {
    TestApp t(onDevice("ipad"));
    t.env().device().setName("Kim's iPad");
    auto values = readBack(crashReportBody(kEndpoint, crashReportFields("boom")));
    EXPECT_EQ(values["deviceType"], "IPhone");
    EXPECT_EQ(values["manufacturer"], "Apple");
    EXPECT_EQ(values["model"], " iPad");
    EXPECT_EQ(values["osVersion"], " " + t.env().device().systemVersion());
    EXPECT_EQ(values["device"], "Kim's iPad");
    EXPECT_EQ(values["appName"], "Tovimar Sample");
    EXPECT_EQ(values["apiLevel"], "");
    EXPECT_EQ(values["appId"], "");
    EXPECT_EQ(values["appVersion"], "");
}

TEST(CrashReportRequest, PostsToTheFixedServiceHostWithItsHeaders) {
    TestAppOptions o;
    o.settings[settings::kBuilderServiceHost] = "crash.example.test";
    o.settings[settings::kSoapTimeout] = "5";
    TestApp t(o);
    t.env().device().setName("J\xC3\xB6rg");  // two bytes for one character
    auto request = crashReportRequest(crashReportFields("boom"));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://crash.example.test/services/utility-soap#crashReport");
    EXPECT_DOUBLE_EQ(request.timeout, 5.0);
    platform::Headers expected{{"Content-Type", "text/xml; charset=utf-8"},
                               {"Soapaction", "http://crash.example.test/services/utility-soap#crashReport"},
                               {"Content-Length", std::to_string(request.body.size())}};
    EXPECT_EQ(request.headers, expected);
    EXPECT_NE(request.body.find("<device>J\xC3\xB6rg</device>"), std::string::npos);
}

TEST(CrashReport, DescribesStandardAndOtherExceptions) {
    EXPECT_EQ(exceptionDescription(std::make_exception_ptr(std::out_of_range("index 3 beyond 2"))), "index 3 beyond 2");
    EXPECT_EQ(exceptionDescription(std::make_exception_ptr(42)), "unknown exception");
    EXPECT_EQ(exceptionDescription(nullptr), "unknown exception");
}

}  // namespace
}  // namespace tovimar::test
