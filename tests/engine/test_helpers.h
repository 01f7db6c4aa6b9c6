/*
 * Shared pieces for the engine tests: a 60 Hz frame step and a behaviour that logs its lifecycle
 * calls but only counts its updates.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/world.h"

namespace enginetest {

constexpr float kFrame = 1.0f / 60.0f;

/// Records every notification it hears, in order.
class Recorder : public engine::Behaviour {
  public:
    // The log is not owned and must outlive the recorder, which still writes to it in OnDestroy.
    explicit Recorder(std::vector<std::string>* log, std::string name = "r")
        : log_(log), name_(std::move(name)) {}
    void Awake() override { Log("awake"); }
    void OnEnable() override { Log("enable"); }
    void Start() override { Log("start"); }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
    int updates = 0;
    int fixedUpdates = 0;

  private:
    // The name prefix tells recorders sharing a log apart.
    void Log(const char* what) { log_->push_back(name_ + ":" + what); }
    std::vector<std::string>* log_;
    std::string name_;
};

}  // namespace enginetest
