// The crash report: its SOAP body byte for byte, the request, and the report
// that an exception escaping to the run loop sends to the builder's server.

#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/CrashReport.h"
#include "common/AppSettings.h"
#include "platform/services/Device.h"
#include "platform/text/XmlParser.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

// The inner crashReport element in the body takes this string as its xmlns, and the request tests
// expect the same kind of URL in the Soapaction header.
const char* const kEndpoint = "http://services.example.test/services/utility-soap#crashReport";

TEST(CrashReportBody, IsTheEnvelopeByteForByte) {
    // The fields go in as osVersion, model, device name, app name and crash text. The envelope
    // adds a leading space inside the osVersion and model CDATA sections. Device is written as
    // plain text rather than CDATA. Manufacturer and deviceType are fixed values, and apiLevel,
    // appId and appVersion stay empty.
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
    // The comparison is exact, so any change to spacing, newlines, element order or the run of
    // spaces before the closing crashReport fails it.
    EXPECT_EQ(crashReportBody(kEndpoint, f), expected);
}

// The text of each element of a well-formed body, as a server would read it.
std::map<std::string, std::string> readBack(const std::string& body) {
    // Each element is keyed by its local name, so SOAP-ENV:Body is stored as "Body".
    struct Reader : platform::XmlParserDelegate {
        std::map<std::string, std::string> values;
        std::string text;
        void didStartElement(platform::XmlParser&, const platform::XmlName&, const platform::XmlAttributes&) override {
            // Text is cleared on every start tag, so each end tag sees only the text that came
            // after the most recent start.
            text.clear();
        }
        // The text is appended rather than assigned because the parser may hand one element's text
        // over in several pieces, for example a value split across CDATA sections.
        void foundCharacters(platform::XmlParser&, std::string_view piece) override { text.append(piece); }
        void didEndElement(platform::XmlParser&, const platform::XmlName& element) override {
            std::string name(element.localName);
            // The first end tag for a name wins. The inner crashReport closes before the outer
            // element of the same name, so it keeps its CDATA text and the outer one's trailing
            // spaces are ignored.
            if (!values.count(name)) values[name] = text;
        }
    } reader;
    platform::XmlParser parser(body);
    parser.setDelegate(&reader);
    // This check does not stop the test, so the values parsed so far are still returned and the
    // field checks below still report.
    EXPECT_TRUE(parser.parse()) << parser.parserError().message;
    return reader.values;
}

TEST(CrashReportBody, DeviceNameAndCDataTerminatorCannotBreakTheDocument) {
    // The device name carries characters that plain XML text must escape. The app name and crash
    // text carry the CDATA terminator, including one preceded by extra brackets, which must not
    // end their sections early.
    CrashReportFields f{"8.4", "iPad", "Kim's <iPad> & \"co\"", "App ]]> Name", "bad ]]><injected/> text ]]]]> end"};
    auto values = readBack(crashReportBody(kEndpoint, f));
    EXPECT_EQ(values["device"], "Kim's <iPad> & \"co\"");
    EXPECT_EQ(values["appName"], "App ]]> Name");
    EXPECT_EQ(values["crashReport"], "bad ]]><injected/> text ]]]]> end");
    // This uses count because operator[] would insert an empty "injected" entry and hide the
    // result.
    EXPECT_EQ(values.count("injected"), 0u);
    // The leading space added by the envelope survives a real parse.
    EXPECT_EQ(values["osVersion"], " 8.4");
    EXPECT_EQ(values["model"], " iPad");
}

TEST(CrashReportFields, TabletStillReportsAPhoneFromTheMaker) {
    // The device is a tablet, but the checks below still expect deviceType IPhone and manufacturer
    // Apple. Only model tells the two apart.
    TestApp t(onDevice("ipad"));
    t.env().device().setName("Kim's iPad");
    auto values = readBack(crashReportBody(kEndpoint, crashReportFields("boom")));
    EXPECT_EQ(values["deviceType"], "IPhone");
    EXPECT_EQ(values["manufacturer"], "Apple");
    EXPECT_EQ(values["model"], " iPad");
    // The OS version is taken from the device at the time of the call, with the same leading
    // space.
    EXPECT_EQ(values["osVersion"], " " + t.env().device().systemVersion());
    EXPECT_EQ(values["device"], "Kim's iPad");
    EXPECT_EQ(values["appName"], "Tovimar Sample");
    EXPECT_EQ(values["apiLevel"], "");
    EXPECT_EQ(values["appId"], "");
    EXPECT_EQ(values["appVersion"], "");
}

TEST(CrashReportRequest, PostsToTheFixedServiceHostWithItsHeaders) {
    TestAppOptions o;
    // The host setting replaces only the host. The path and the crashReport fragment stay fixed.
    o.settings[settings::kBuilderServiceHost] = "crash.example.test";
    // The timeout setting is a string of seconds, read back as the double 5.0.
    o.settings[settings::kSoapTimeout] = "5";
    TestApp t(o);
    t.env().device().setName("J\xC3\xB6rg");  // two bytes for one character
    auto request = crashReportRequest(crashReportFields("boom"));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://crash.example.test/services/utility-soap#crashReport");
    EXPECT_DOUBLE_EQ(request.timeout, 5.0);
    // Soapaction repeats the full request URL. Content-Length is the body's size in bytes.
    platform::Headers expected{{"Content-Type", "text/xml; charset=utf-8"},
                               {"Soapaction", "http://crash.example.test/services/utility-soap#crashReport"},
                               {"Content-Length", std::to_string(request.body.size())}};
    EXPECT_EQ(request.headers, expected);
    // Non-ASCII bytes in the device name go into the body as they are, not as character
    // references.
    EXPECT_NE(request.body.find("<device>J\xC3\xB6rg</device>"), std::string::npos);
}

TEST(CrashReport, DescribesStandardAndOtherExceptions) {
    // A standard exception is described by its what() text. Anything else, including a null
    // pointer, gives the fixed "unknown exception".
    EXPECT_EQ(exceptionDescription(std::make_exception_ptr(std::out_of_range("index 3 beyond 2"))), "index 3 beyond 2");
    EXPECT_EQ(exceptionDescription(std::make_exception_ptr(42)), "unknown exception");
    EXPECT_EQ(exceptionDescription(nullptr), "unknown exception");
}

}  // namespace
}  // namespace tovimar::test

// ---- the report on the wire ----

namespace tovimar::test {
namespace {

TestAppOptions pointedAt(const LoopbackServer& server, const std::string& timeout = "5") {
    TestAppOptions o;
    // The host setting carries the port as well, so the report reaches the loopback server on its
    // chosen port.
    o.settings[settings::kBuilderServiceHost] = "127.0.0.1:" + std::to_string(server.port());
    o.settings[settings::kBuilderScheme] = "http";
    o.settings[settings::kSoapTimeout] = timeout;
    return o;
}

// The termination action records how many requests the server had seen when it ran. Seeing "end
// after 1" and nothing else shows one report arrived before one termination.
TEST(CrashReportOnTheWire, ExceptionReachingTheRunLoopIsReportedBeforeTheEnd) {
    LoopbackServer server;
    // Declared before the app: the app's end clears the termination action
    // that captures it, so the action never outlives what it points at.
    std::vector<std::string> order;
    TestApp t(pointedAt(server));
    t.env().device().setName("J\xC3\xB6rg's phone");
    platform::setTerminationAction([&] { order.push_back("end after " + std::to_string(server.requestCount())); });
    // The exception leaves the posted task and reaches the run loop, which sends the report and
    // then ends.
    t.env().runLoop().post([] { throw std::out_of_range("index 3 beyond bounds [0 .. 2]"); });
    t.runUntilIdle();
    EXPECT_EQ(order, std::vector<std::string>{"end after 1"});

    // The path is given without the fragment, since an HTTP request line does not carry it.
    auto requests = server.requestsTo("/services/utility-soap");
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    std::string endpoint = server.url("/services/utility-soap#crashReport");
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(r.header("Soapaction"), endpoint);
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
    // The body on the wire must equal the one built from the same device's fields, so nothing is
    // rewritten in transit.
    EXPECT_EQ(r.body, crashReportBody(endpoint, crashReportFields("index 3 beyond bounds [0 .. 2]")));
    // "ö" is two bytes: the length counts bytes, not characters.
    EXPECT_NE(r.body.find("<device>J\xC3\xB6rg&apos;s phone</device>"), std::string::npos);
}

TEST(CrashReportOnTheWire, UnansweredReportEndsAtTheTimeOut) {
    LoopbackServer server;
    // A held path gets no answer, so the report waits until the 0.5 second timeout passed below.
    server.hold("/services/utility-soap");
    bool ended = false;  // outlives the app, which clears the action that captures it
    TestApp t(pointedAt(server, "0.5"));
    platform::setTerminationAction([&] { ended = true; });
    t.env().runLoop().post([] { throw std::runtime_error("stuck"); });
    t.runUntilIdle();
    EXPECT_TRUE(ended);
    // One held request shows the report was sent, and the app ended without an answer.
    EXPECT_EQ(server.heldCount("/services/utility-soap"), 1u);
    server.release("/services/utility-soap");
}

TEST(CrashReportOnTheWire, NoServerMeansTheReportIsLost) {
    TestAppOptions o;
    // Nothing listens on this port, so the connection fails. Termination must still happen even
    // though the report cannot be sent.
    o.settings[settings::kBuilderServiceHost] = "127.0.0.1:" + std::to_string(LoopbackServer::refusedPort());
    bool ended = false;  // outlives the app, which clears the action that captures it
    TestApp t(o);
    platform::setTerminationAction([&] { ended = true; });
    // A thrown int is not a standard exception, so this also covers the "unknown exception" path.
    t.env().runLoop().post([] { throw 7; });
    t.runUntilIdle();
    EXPECT_TRUE(ended);
}

TEST(CrashReportOnTheWireDeathTest, ExceptionEndingTheProcessIsReportedToo) {
    // The dying process is a fresh run of this test program; it finds the
    // server of this one through the environment variable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* kPortVariable = "TOVIMAR_TEST_CRASH_SERVER_PORT";
    LoopbackServer server;
    // Only the parent lacks the variable. The child inherits the value that the parent sets below.
    bool parent = std::getenv(kPortVariable) == nullptr;
    // The dying process cannot remove its sandbox: it makes it inside a folder
    // that this process removes.
    std::optional<TempDir> scratch;
    // TMPDIR is saved so the parent can restore it, or unset it, once the child is done.
    std::string savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    if (parent) {
        // The child's sandbox lands under this folder through TMPDIR, and the parent removes it
        // when the optional is destroyed.
        scratch.emplace("tovimar-crash-child");
        ::setenv(kPortVariable, std::to_string(server.port()).c_str(), 1);
        ::setenv("TMPDIR", scratch->path().c_str(), 1);
    }
    // An empty pattern accepts any output. The exception leaving a std::thread calls
    // std::terminate, which ends the child.
    EXPECT_DEATH(
        {
            TestAppOptions o;
            o.settings[settings::kBuilderServiceHost] = std::string("127.0.0.1:") + std::getenv(kPortVariable);
            TestApp t(o);
            std::thread([] { throw std::logic_error("escaped a worker"); }).join();
        },
        "");
    // Only the parent goes on to restore the environment and check what the server received.
    if (!parent) return;
    ::unsetenv(kPortVariable);
    if (savedTmp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    // The report arrives on the server asynchronously from a process that has already died, so the
    // test waits for it before reading the requests.
    ASSERT_TRUE(server.waitForRequests(1));
    auto requests = server.requestsTo("/services/utility-soap");
    ASSERT_EQ(requests.size(), 1u);
    // The crashReport CDATA section holds the what() text of the exception that escaped the worker
    // thread.
    EXPECT_NE(requests[0].body.find("<crashReport><![CDATA[escaped a worker]]></crashReport>"), std::string::npos);
}

}  // namespace
}  // namespace tovimar::test
