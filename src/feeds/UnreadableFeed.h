#pragma once
// What the feed screens say when a list could not be had, in two alerts that
// tell the user which it is: the server could not be reached (nothing came
// back: no connection, a refused or unknown address, a server that kept
// silent until the time-out), or what it answered could not be read (an
// error status, an answer cut short or past its size cap, a reply that is no
// feed, a feed that breaks off): the RSS list's "Parsing Incomplete", its
// texts as written.

namespace tovimar::feeds {

void sayFeedCouldNotBeRead();
void sayFeedCouldNotBeReached();
// The one of the two that fits: `answered` when the server sent an answer.
void sayFeedFailed(bool answered);

}  // namespace tovimar::feeds
