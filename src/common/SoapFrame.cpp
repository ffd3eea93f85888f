/*
 * Builds SOAP 1.1 request texts and sends them without waiting. soapEnvelope wraps one operation
 * element between soapEnvelopeHead and soapEnvelopeTail, and soapElement produces the escaped
 * child elements that go inside it. soapRequest turns the finished text into a POST, and
 * sendSoapRequest hands it to the HTTP client and only logs the reply.
 */
#include "common/SoapFrame.h"

#include "common/AppSettings.h"
#include "common/XmlText.h"
#include "platform/core/Log.h"

namespace tovimar {

std::string soapEnvelopeHead() {
    std::string body;
    body += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    body += "<SOAP-ENV:Envelope \n";
    body += "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" \n";
    body += "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" \n";
    body += "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" \n";
    body += "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" \n";
    body += "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"> \n";
    body += "<SOAP-ENV:Body> \n";
    return body;
}

std::string soapEnvelopeTail() { return "</SOAP-ENV:Body> \n</SOAP-ENV:Envelope>"; }

std::string soapEnvelope(const std::string& operation) {
    return soapEnvelopeHead() + operation + " \n" + soapEnvelopeTail();
}

std::string soapElement(const std::string& name, const std::string& value) {
    return "<" + name + ">" + escapeXmlText(value) + "</" + name + ">";
}

platform::HttpRequest soapRequest(const std::string& url, const std::string& soapAction, const std::string& body) {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body;
    request.header("Content-Type", "text/xml; charset=utf-8");
    request.header("Soapaction", soapAction);
    // Taken after the body is stored, so it counts the body's bytes rather than its characters: a
    // UTF-8 "é" counts as 2.
    request.header("Content-Length", std::to_string(request.body.size()));
    request.timeout = settings::soapTimeout();
    return request;
}

void sendSoapRequest(platform::HttpRequest request) {
    platform::HttpClient::sendAsync(std::move(request), [](const platform::HttpResponse& response) {
        // A status of 0 is taken as no reply, and nothing is logged.
        if (response.status != 0) platform::debugLog("%s", response.body.c_str());
    });
}

}  // namespace tovimar
