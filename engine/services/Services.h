#pragma once
// The outside services as the game calls them: social analytics, progression analytics, install
// attribution and interstitial ads. The shipped build records every call (RecordingServices);
// --no-services gives DisabledServices, which do nothing. Game code reaches them through its
// world: Services::Of(world).Social().LogAppEvent(...).
//
// None of these is called per frame except InterstitialAds::IsShowing, which never allocates.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qw {

class World;

class SocialAnalytics {
 public:
  // Our own names for the standard event and its parameter.
  static constexpr std::string_view kEventLevelAchieved = "LevelAchieved";
  static constexpr std::string_view kParameterLevel = "Level";

  virtual ~SocialAnalytics() = default;
  virtual bool IsInitialized() const = 0;
  // onInitComplete runs once the service is ready (it may run before Init returns).
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
  virtual void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                           const std::map<std::string, std::string>& parameters) = 0;
};

enum class ProgressionStatus { Start, Complete, Fail };

class ProgressionAnalytics {
 public:
  virtual ~ProgressionAnalytics() = default;
  virtual void Initialize() = 0;
  virtual void OnAppStarted() = 0;
  virtual void OnAppEnded() = 0;
  virtual void AddProgressionEvent(ProgressionStatus status, std::string_view name, int score) = 0;
};

class InstallAttribution {
 public:
  virtual ~InstallAttribution() = default;
  // Identifiers of the game with the attribution service: secrets, never written anywhere.
  virtual void SetDevKey(std::string_view devKey) = 0;
  virtual void SetAppId(std::string_view appId) = 0;
  virtual void TrackAppLaunch() = 0;
};

class InterstitialAds {
 public:
  virtual ~InterstitialAds() = default;
  virtual void RequestInterstitial() = 0;
  // Whether the service itself covers the screen with an ad right now.
  virtual bool IsShowing() const = 0;
};

// The four together, as one world service.
class Services {
 public:
  virtual ~Services() = default;

  // The world's services (set by the application), or disabled ones owned by the world.
  static Services& Of(World& world);

  virtual SocialAnalytics& Social() = 0;
  virtual ProgressionAnalytics& Progression() = 0;
  virtual InstallAttribution& Attribution() = 0;
  virtual InterstitialAds& Ads() = 0;
};

std::string_view ProgressionStatusName(ProgressionStatus status);

}  // namespace qw
