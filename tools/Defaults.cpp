/*
 * Lays the settings of a JSON file under a parsed command line: what the line already says wins,
 * and the file only fills gaps. Each key is checked in turn, including those the command does not
 * take, so a mistake in the file is an error even where its value would go unused.
 */
#include "tools/Defaults.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace halyard::host {

namespace fs = std::filesystem;

CommandLine WithDefaults(const CommandLine& line, const std::vector<std::string>& takes) {
  // absolute comes first because a bare "Shop.sln" has an empty parent path.
  fs::path folder = line.Has("solution") ? fs::absolute(line.Get("solution")).parent_path() : fs::current_path();
  fs::path file = folder / "halyard.json";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return line;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + file.string());
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(file.string() + " is not JSON: " + e.what());
  }
  if (!json.is_object()) throw std::runtime_error(file.string() + " must hold one object, such as {\"package\": \"Shop\"}");
  CommandLine out = line;
  for (const auto& [key, value] : json.items()) {
    bool isPath = key == "repo" || key == "solution" || key == "data";
    if (!isPath && key != "package")
      throw std::runtime_error(file.string() + ": unknown key \"" + key + "\" (it takes repo, solution, package and data)");
    if (!value.is_string() || value.get<std::string>().empty())
      throw std::runtime_error(file.string() + ": \"" + key + "\" must be a non-empty string");
    std::string v = value.get<std::string>();
    // An absolute v replaces folder in the join; with folder /work/a, "../m/Shop.xml" becomes
    // /work/m/Shop.xml.
    if (isPath) v = (folder / v).lexically_normal().string();
    if ((key == "repo" || key == "solution") && !fs::is_regular_file(v, ec))
      throw std::runtime_error(file.string() + ": \"" + key + "\" names " + v + ", which does not exist");
    // data counts as taken by every command; the other keys must be listed in takes.
    bool taken = key == "data";
    for (const auto& t : takes) taken = taken || t == key;
    if (taken && !out.Has(key)) out.options[key] = v;
  }
  return out;
}

}  // namespace halyard::host
