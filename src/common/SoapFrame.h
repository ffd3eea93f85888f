#pragma once
// The frame of the builder's SOAP 1.1 requests (push tokens, badge counts,
// crash reports): the envelope around one operation element, and a POST with
// the builder's headers and time-out, sent beside the main thread, whose reply
// only goes to the debug log.

#include <string>

#include "platform/net/Http.h"

namespace tovimar {

// The envelope: the XML declaration, then the envelope's start tag with one
// namespace attribute per line, the body's start tag, `operation` on one line,
// and the end tags; lines 2 to 10 end with a blank, the last line has no line feed.
std::string soapEnvelope(const std::string& operation);
// The envelope's lines up to and including the body's start tag, and its two end tags.
std::string soapEnvelopeHead();
std::string soapEnvelopeTail();

// `<name>value</name>` with the value escaped as XML text.
std::string soapElement(const std::string& name, const std::string& value);

// A POST of `body` to `url` with the headers "Content-Type" (text/xml, UTF-8),
// "Soapaction" = `soapAction` and "Content-Length" (the body's length in
// bytes), in that order, and the builder's SOAP time-out.
platform::HttpRequest soapRequest(const std::string& url, const std::string& soapAction, const std::string& body);

// Sends `request` without waiting: nothing holds the app meanwhile (the
// launch, the page, the user go on). The reply text goes to the debug log on
// the main run loop and is not otherwise read; failures are not reported (the
// user waits for none of these requests). An app that ends first abandons it.
void sendSoapRequest(platform::HttpRequest request);

}  // namespace tovimar
