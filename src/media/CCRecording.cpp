/*
 * Implements one recording's files, takes and playback. Files live in the documents folder's
 * Recordings folder. A take is written to a "_temp" file and moved aside at its stop, and saveFile
 * then moves it, or writes the held data, into the stored file. Sound is looked up in order: the
 * held buffer, then the stopped take's file, then the stored file. A set of temporary paths, kept
 * as an environment service, marks takes still being written, and the recorder and player
 * callbacks reach the CCRecordingDelegate only when it says it answers that call.
 */
#include "media/CCRecording.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "platform/core/Environment.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/media/MovieFiles.h"
#include "platform/net/Url.h"
#include "platform/services/AudioSession.h"

namespace tovimar {

namespace fs = std::filesystem;
using platform::media::AudioDataPlayer;
using platform::media::AudioRecorder;

namespace {

// The temporary files of the app's takes under way.
struct TakesUnderWay {
    // Paths are inserted by startRecording once the recorder is prepared and erased by endTake;
    // erasing a path that is not in the set changes nothing.
    std::set<std::string> paths;
};

}  // namespace

// Built fresh on each call and passed by initializeRecorder to AudioRecorder::create.
platform::media::AudioRecordSettings CCRecording::recordSettings() {
    platform::media::AudioRecordSettings s;
    s.formatID = "ima4";
    s.sampleRate = 44100;
    s.numberOfChannels = 2;
    s.linearPCMBitDepth = 16;
    s.linearPCMIsBigEndian = false;
    s.linearPCMIsFloat = false;
    return s;
}

// The name goes through setName, so a name given here or by decoding becomes a file name the same
// way a later one does; the data is held as given, even an empty buffer.
CCRecording::CCRecording(std::optional<std::string> name, std::optional<std::string> audioData)
    : audioData_(std::move(audioData)) {
    setName(std::move(name));
}

// The constructor is private, so make_shared cannot reach it. Ownership by a shared_ptr is
// required because the recorder and player delegates are taken from shared_from_this.
std::shared_ptr<CCRecording> CCRecording::initWithName(std::optional<std::string> name,
                                                       std::optional<std::string> audioData) {
    return std::shared_ptr<CCRecording>(new CCRecording(std::move(name), std::move(audioData)));
}

std::shared_ptr<CCRecording> CCRecording::initWithName(std::optional<std::string> name) {
    return initWithName(std::move(name), std::nullopt);
}

std::shared_ptr<CCRecording> CCRecording::init() { return initWithName(std::nullopt, std::nullopt); }

// Unmarks a take still under way and removes the file of a stopped take that was never stored; a
// stored file is left alone.
CCRecording::~CCRecording() {
    endTake();
    dropStoppedTake();
}

// Encodes without reading the stored file: unstoredSound gives the held data or the stopped take's
// file, else none.
void CCRecording::encodeWithCoder(KeyedValues& coder) const {
    coder["name"] = name_;
    coder["audioData"] = unstoredSound();
}

// A missing key and a key holding none both give none, so a coder without "audioData" yields a
// recording that reads its stored file on its first audioData() call.
std::shared_ptr<CCRecording> CCRecording::initWithCoder(const KeyedValues& coder) {
    auto value = [&](const char* key) -> std::optional<std::string> {
        auto it = coder.find(key);
        return it == coder.end() ? std::nullopt : it->second;
    };
    return initWithName(value("name"), value("audioData"));
}

namespace {

// A recording's name as it names its files: "/" and NUL bytes become "-".
std::string asFileName(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\0') c = '-';
    return name;
}

}  // namespace

void CCRecording::setName(std::optional<std::string> name) {
    if (name) name = asFileName(std::move(*name));
    name_ = std::move(name);
}

// ---- files --------------------------------------------------------------------------

std::optional<std::string> CCRecording::recodingsDirectory() {
    // Without a current environment there is no sandbox to ask, so every path built from this is
    // none too.
    if (!platform::Environment::hasCurrent()) return std::nullopt;
    return (platform::Sandbox::current().documents() / "Recordings").string();
}

bool CCRecording::createPath() {
    // errno is read for the log line right after makeFolders fails.
    auto folder = recodingsDirectory();
    if (!folder) return false;
    if (!platform::files::makeFolders(*folder, 0777)) {
        platform::debugLog("Error creating data path: %s", std::strerror(errno));
        return false;
    }
    return true;
}

namespace {

// The app's takes under way; none before the first take (or once the app has ended).
TakesUnderWay* takesUnderWay() {
    // Returns null rather than asking for the set when the environment does not hold it yet.
    if (!platform::Environment::hasCurrent()) return nullptr;
    auto& env = platform::Environment::current();
    return env.hasService<TakesUnderWay>() ? &env.service<TakesUnderWay>() : nullptr;
}

}  // namespace

bool CCRecording::isTakeUnderWay(const std::string& path) {
    auto* takes = takesUnderWay();
    return takes && takes->paths.contains(path);
}

// The name tests run first, so holdsNoMedia probes the file only for a "_temp" stem (e.g.
// "x_temp.CAF") that no take of this run is writing.
bool CCRecording::isEmptyLeftoverTake(const std::string& path) {
    return fs::path(path).stem().string().ends_with("_temp") && !isTakeUnderWay(path) &&
           platform::media::holdsNoMedia(path);
}

void CCRecording::endTake() {
    if (auto* takes = takesUnderWay()) takes->paths.erase(tempFilePath_);
}

// Example: the name "Take 2" with the suffix "_temp" gives "<folder>/Take 2_temp.CAF"; with no
// name the file is "<suffix>.CAF".
std::optional<std::string> CCRecording::pathWithSuffix(const std::string& suffix) const {
    auto folder = recodingsDirectory();
    if (!folder) return std::nullopt;
    return (fs::path(*folder) / (name_.value_or("") + suffix + ".CAF")).string();
}

std::optional<fs::path> CCRecording::fileInAnyCase(const fs::path& folder, const std::string& fileName) {
    std::error_code ec;
    // The exact name is tried first. A folder that cannot be listed sets ec, which ends the loop
    // with none.
    if (fs::exists(folder / fileName, ec)) return folder / fileName;
    auto lower = [](std::string text) {
        // Bytes are folded one at a time through unsigned char, as std::tolower requires.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string wanted = lower(fileName);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == wanted) return it->path();
    return std::nullopt;
}

bool CCRecording::isNameTaken(const std::string& name) {
    auto folder = recodingsDirectory();
    if (!folder) return false;
    // The name is made a file name first, so the test matches what setName stores: "a/b" checks
    // "a-b.CAF" and "a-b_temp.CAF".
    const std::string stored = asFileName(name);
    return fileInAnyCase(*folder, stored + ".CAF") || fileInAnyCase(*folder, stored + "_temp.CAF");
}

std::optional<std::string> CCRecording::filePath() {
    // The result of createPath is not checked, so a path is returned even when the folder could
    // not be made.
    createPath();
    auto path = pathWithSuffix("");
    if (!path) return path;
    // The list shows files whose extension is "CAF" in any case ("a.caf"); the
    // device's file system finds them under "a.CAF" as well, so look for such a
    // file when the exact name is missing.
    fs::path exact(*path);
    if (auto found = fileInAnyCase(exact.parent_path(), exact.filename().string())) return found->string();
    return path;
}

std::optional<std::string> CCRecording::unstoredSound() const {
    // A held buffer wins, even an empty one. Only when none is held and a take is stopped is the
    // take's file read, and audioData_ is left unchanged, which is what lets this be const.
    return audioData_ || stoppedTake_.empty() ? audioData_ : platform::readFile(stoppedTake_);
}

const std::optional<std::string>& CCRecording::audioData() {
    if (audioData_) return audioData_;
    // A stopped take's sound is read and cached here. From then on saveFile sees audioData_ set
    // and writes it, rather than moving the take's file.
    if (!stoppedTake_.empty())
        audioData_ = unstoredSound();
    else if (auto path = filePath())
        audioData_ = platform::readFile(*path);
    return audioData_;
}

bool CCRecording::saveFile() {
    // The path is fetched first, so the folder is made before either the move or the write.
    auto path = filePath();
    if (!stoppedTake_.empty() && !audioData_) {
        // The take's sound as its stop left it: moved into place, not copied.
        if (!path) return false;
        if (!platform::moveFileAtomically(stoppedTake_, *path)) {
            platform::debugLog("The recording could not be stored at %s", path->c_str());
            return false;
        }
        // Cleared because the take is now the stored file, leaving nothing for dropStoppedTake or
        // the destructor to remove.
        stoppedTake_.clear();
        return true;
    }
    // Reached with data held, possibly read from a stopped take, or with no take at all; in that
    // last case audioData() may read the stored file, which is then rewritten with the same bytes.
    const auto& data = audioData();
    if (!data || !path) return false;
    if (!platform::writeFileAtomically(*path, *data)) {
        platform::debugLog("The recording could not be stored at %s", path->c_str());
        return false;
    }
    // Once the held data is on disk, the stopped take's file is redundant and goes.
    dropStoppedTake();
    return true;
}

void CCRecording::dropStoppedTake() {
    if (stoppedTake_.empty()) return;
    platform::files::remove(stoppedTake_);
    stoppedTake_.clear();
}

void CCRecording::deleteFile() {
    auto path = filePath();
    if (!path) return;
    // ENOENT gets its own wording, so deleting a recording that was never stored logs a readable
    // reason.
    if (!platform::files::remove(*path))
        platform::debugLog("Error removing document at path %s : %s", path->c_str(),
                           errno == ENOENT ? "no such file" : std::strerror(errno));
}

// ---- recording ----------------------------------------------------------------------

bool CCRecording::initializeRecorder() {
    // Recorded straight into "<name>_temp.CAF", so the stored "<name>.CAF" is untouched until a
    // stop and saveFile.
    tempFilePath_ = pathWithSuffix("_temp").value_or("");
    auto& session = platform::AudioSession::sharedInstance();
    // PlayAndRecord lets the one session record a take and also play recordings back.
    session.setCategory(platform::AudioCategory::PlayAndRecord);
    // Sound goes to the loudspeaker rather than the receiver.
    session.overrideOutputAudioPort(platform::AudioRouteOverride::Speaker);
    platform::ui::Error error;
    recorder_ = AudioRecorder::create(platform::Url::fileUrl(tempFilePath_), recordSettings(), &error);
    if (!recorder_) return false;
    // The delegate is held weakly, so the recorder does not keep the recording alive.
    recorder_->delegate = std::weak_ptr<platform::media::AudioRecorderDelegate>(shared_from_this());
    return recorder_->prepareToRecord();
}

bool CCRecording::startRecording() {
    // An earlier take that is still marked, or stopped and unsaved, is cleared first: its mark is
    // dropped and its moved file removed.
    endTake();
    dropStoppedTake();
    bool started = initializeRecorder();
    if (started) {
        // The path is marked before record(), so the file counts as under way from the first byte
        // written.
        platform::Environment::current().service<TakesUnderWay>().paths.insert(tempFilePath_);
        started = recorder_->record();
        if (!started) {
            // No room for the take: its prepared file, which holds no sound, goes.
            endTake();
            recorder_->stop();
            recorder_->deleteRecording();
        }
    }
    if (!started) {
        platform::debugLog("The recording could not start at %s", tempFilePath_.c_str());
        // No take, no sound: a stop and a store after it store nothing.
        audioData_.reset();
    }
    return started;
}

void CCRecording::stopRecording() {
    if (recorder_) recorder_->stop();
    endTake();
    // Only a take that reached initializeRecorder has a temporary path; without one there is
    // nothing to move.
    if (tempFilePath_.empty()) return;
    // The finished file becomes the recording's data where a read of it into
    // memory would: out of the take's name, under a temporary one that no list
    // offers, one rename away from the stored file's place. A file that is not
    // there stays as it is, and the data with it.
    auto path = pathWithSuffix("");
    if (!path) return;
    // moveToTemporary is given the stored path so it can pick a place on the same file system,
    // keeping saveFile's later move a rename.
    auto held = platform::moveToTemporary(tempFilePath_, *path);
    if (!held) return;
    // An older unsaved take is removed before its path is replaced. The held data is dropped so
    // that audioData() and saveFile use this take's file.
    dropStoppedTake();
    stoppedTake_ = held->string();
    audioData_.reset();
}

void CCRecording::audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) {
    // Only this recorder's take, ending unsuccessfully with an error, is reported; a successful
    // finish and a late call from an old recorder are ignored.
    if (&recorder != recorder_.get() || successfully || !recorder.error()) return;
    if (auto d = answering(&CCRecordingDelegate::answersStoppedRecording)) d->stoppedRecording(*recorder.error());
}

// ---- playback -----------------------------------------------------------------------

std::shared_ptr<CCRecordingDelegate> CCRecording::answering(bool (CCRecordingDelegate::*answers)() const) const {
    // Calls the member test through the pointer, e.g. &CCRecordingDelegate::answersStoppedPlaying.
    // A delegate that is gone, or that answers false, gives null, so callers skip the call.
    auto d = delegate.lock();
    return d && ((*d).*answers)() ? d : nullptr;
}

void CCRecording::initializePlayer() {
    // With no data an empty buffer is passed, and a null result from create is what startPlayback
    // treats as undecodable sound.
    player_ = AudioDataPlayer::create(audioData().value_or(""));
    if (!player_) return;
    player_->delegate = std::weak_ptr<platform::media::AudioDataPlayerDelegate>(shared_from_this());
    player_->setVolume(1.0f);
}

void CCRecording::startPlayback() {
    // Timers from an earlier playback are cancelled before a new player replaces the old one, so
    // at most one pair of fetches runs.
    currentTimeFetch_.cancel();
    firstFetch_.cancel();
    initializePlayer();
    if (!player_) {
        // Sound that cannot be decoded does not play: the delegate hears of a failed stop.
        if (auto d = answering(&CCRecordingDelegate::answersStoppedPlaying)) d->stoppedPlaying(false);
        return;
    }
    std::weak_ptr<CCRecording> weak = weak_from_this();
    // The fetch holds a weak pointer, so a queued or repeating fetch does not keep the recording
    // alive; after its destruction the fetch does nothing.
    auto fetch = [weak] {
        if (auto self = weak.lock()) self->fetchCurrentTimeWithTimer();
    };
    // The posted fetch gives the delegate a position at once, and the repeating one gives it every
    // second after that.
    firstFetch_ = platform::RunLoop::main().post(fetch);
    currentTimeFetch_ = platform::RunLoop::main().every(1.0, fetch);
    // Reset for the new playback; pause and finish set it again, but only when the delegate
    // answers stoppedPlaying.
    isEnd = false;
    player_->setVolume(1.0f);
    player_->play();
    if (auto d = answering(&CCRecordingDelegate::answersStatedPlaying)) d->statedPlaying();
}

void CCRecording::fetchCurrentTimeWithTimer() {
    if (!player_) return;
    if (auto d = answering(&CCRecordingDelegate::answersCurrentTime)) d->currentTime(player_->currentTime());
}

void CCRecording::stopPlayback() {
    currentTimeFetch_.cancel();
    firstFetch_.cancel();
    // The delegate is told before the player stops, and stopPlayback leaves isEnd as it is.
    if (auto d = answering(&CCRecordingDelegate::answersStoppedPlaying)) d->stoppedPlaying(true);
    if (player_) player_->stop();
}

void CCRecording::pausePlayback() {
    currentTimeFetch_.cancel();
    firstFetch_.cancel();
    if (auto d = answering(&CCRecordingDelegate::answersStoppedPlaying)) {
        isEnd = true;
        d->stoppedPlaying(true);
    }
    if (player_) player_->pause();
}

// A successful finish and an unsuccessful one are both reported as a stop (true).
void CCRecording::audioPlayerDidFinishPlaying(AudioDataPlayer&, bool) {
    currentTimeFetch_.cancel();
    firstFetch_.cancel();
    if (auto d = answering(&CCRecordingDelegate::answersStoppedPlaying)) {
        isEnd = true;
        d->stoppedPlaying(true);
    }
}

void CCRecording::audioPlayerDecodeErrorDidOccur(AudioDataPlayer&, const platform::ui::Error&) {
    currentTimeFetch_.cancel();
    firstFetch_.cancel();
    // The timers are cancelled even when the delegate does not answer.
    if (auto d = answering(&CCRecordingDelegate::answersStoppedPlaying)) d->stoppedPlaying(false);
}

// ---- durations ----------------------------------------------------------------------

unsigned CCRecording::durationInSeconds() {
    // Reads the stored file's duration, not the held data. No file, an unreadable one, NaN,
    // infinity or a value of zero or less all give 0.
    auto path = filePath();
    auto seconds = path ? platform::media::probeDurationSeconds(*path) : std::nullopt;
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) return 0;
    // Narrowed to single precision, then the fraction dropped.
    auto narrowed = static_cast<float>(*seconds);
    // Clamped so the cast cannot overflow; e.g. 125.9 seconds becomes 125.
    if (narrowed >= static_cast<float>(std::numeric_limits<unsigned>::max())) return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(narrowed);
}

// Whole minutes and hours by integer division: 3725 seconds gives 62 minutes and 1 hour.
unsigned CCRecording::durationInMinutes() { return durationInSeconds() / 60; }

unsigned CCRecording::durationInHours() { return durationInMinutes() / 60; }

}  // namespace tovimar
