/*
 * Turns calls on the four service interfaces into log entries, each tagged with its interface and
 * method names, plus an ordered JSON object where there are arguments. One object implements all
 * four interfaces, so their entries share m_log and pass through it in call order. The only other
 * state is the flag that Init sets and IsInitialized reads.
 */
#include "services/RecordingServices.h"

namespace qw {

namespace {
using Fields = nlohmann::ordered_json;
constexpr std::string_view kSocial = "SocialAnalytics";
constexpr std::string_view kProgression = "ProgressionAnalytics";
constexpr std::string_view kAttribution = "InstallAttribution";
constexpr std::string_view kAds = "InterstitialAds";

// All a log may say about a secret.
std::string_view Presence(std::string_view secret) { return secret.empty() ? "empty" : "set"; }
}  // namespace

RecordingServices::RecordingServices(const std::filesystem::path& dataFolder) : m_log(dataFolder) {}

void RecordingServices::Init(std::function<void()> onInitComplete) {
  m_log.Write(kSocial, "Init");
  // Set before the callback runs, so a completion that asks IsInitialized already gets true.
  m_socialInitialized = true;
  // Calling an empty std::function throws, so a caller may pass none.
  if (onInitComplete) onInitComplete();
}

void RecordingServices::ActivateApp() { m_log.Write(kSocial, "ActivateApp"); }

void RecordingServices::LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                                    const std::map<std::string, std::string>& parameters) {
  Fields fields;
  fields["event"] = eventName;
  // An absent value leaves the key out, which keeps it distinct from a given 0.
  if (valueToSum) fields["valueToSum"] = *valueToSum;
  // Created up front so that an event without parameters still has the field, as an empty object.
  fields["parameters"] = Fields::object();
  // The map iterates in key order and ordered_json keeps insertion order, so equal parameters are
  // laid out alike.
  for (const auto& [key, value] : parameters) fields["parameters"][key] = value;
  m_log.Write(kSocial, "LogAppEvent", fields);
}

void RecordingServices::Initialize() { m_log.Write(kProgression, "Initialize"); }
void RecordingServices::OnAppStarted() { m_log.Write(kProgression, "OnAppStarted"); }
void RecordingServices::OnAppEnded() { m_log.Write(kProgression, "OnAppEnded"); }

void RecordingServices::AddProgressionEvent(ProgressionStatus status, std::string_view name, int score) {
  Fields fields;
  fields["status"] = ProgressionStatusName(status);
  fields["name"] = name;
  fields["score"] = score;
  m_log.Write(kProgression, "AddProgressionEvent", fields);
}

void RecordingServices::SetDevKey(std::string_view devKey) {
  m_log.Write(kAttribution, "SetDevKey", Fields{{"devKey", Presence(devKey)}});
}
void RecordingServices::SetAppId(std::string_view appId) {
  m_log.Write(kAttribution, "SetAppId", Fields{{"appId", Presence(appId)}});
}
void RecordingServices::TrackAppLaunch() { m_log.Write(kAttribution, "TrackAppLaunch"); }

void RecordingServices::RequestInterstitial() { m_log.Write(kAds, "RequestInterstitial"); }

}  // namespace qw
