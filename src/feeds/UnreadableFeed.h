#pragma once
// What the feed screens say when a feed could not be read, whatever kept it
// from them (no answer, an error status, an answer past its size cap, a reply
// that is no feed, a feed that breaks off): one alert, the RSS list's
// "Parsing Incomplete", its texts as written.

namespace tovimar::feeds {

void sayFeedCouldNotBeRead();

}  // namespace tovimar::feeds
