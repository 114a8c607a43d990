#pragma once
// The shipped services: each call becomes one line of <data folder>/events.jsonl (see EventLog).
// No outside service is reached; the lines show what the game asked for and when.
//
// The attribution dev key and app id are secrets: they are not kept, and the log only says
// whether one was given ("devKey": "set" or "empty"). Nothing here writes a Log line about them.

#include <filesystem>

#include "services/EventLog.h"
#include "services/Services.h"

namespace qw {

class RecordingServices final : public Services,
                                public SocialAnalytics,
                                public ProgressionAnalytics,
                                public InstallAttribution,
                                public InterstitialAds {
 public:
  explicit RecordingServices(const std::filesystem::path& dataFolder);

  SocialAnalytics& Social() override { return *this; }
  ProgressionAnalytics& Progression() override { return *this; }
  InstallAttribution& Attribution() override { return *this; }
  InterstitialAds& Ads() override { return *this; }

  // Social analytics. Init completes at once: the completion runs before Init returns.
  bool IsInitialized() const override { return m_socialInitialized; }
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;
  void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                   const std::map<std::string, std::string>& parameters) override;

  void Initialize() override;
  void OnAppStarted() override;
  void OnAppEnded() override;
  void AddProgressionEvent(ProgressionStatus status, std::string_view name, int score) override;

  void SetDevKey(std::string_view devKey) override;
  void SetAppId(std::string_view appId) override;
  void TrackAppLaunch() override;

  // Requests are recorded; no ad of the service's own ever covers the screen (the game shows its
  // own card, InterstitialAd). IsShowing is a query and is not recorded.
  void RequestInterstitial() override;
  bool IsShowing() const override { return false; }

  const EventLog& Events() const { return m_log; }

 private:
  EventLog m_log;
  bool m_socialInitialized = false;
};

}  // namespace qw
