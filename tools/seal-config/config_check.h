#pragma once
// Checks that a service configuration has the shape the app's web clients expect, so that a
// deployer learns of a mistake before shipping. Problems name fields, never their values.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace seal_config {

std::vector<std::string> checkConfig(const nlohmann::json& config);

}  // namespace seal_config
