/*
 * Pins how the service settings are found, read and refused. configPath picks the file and
 * takeConfigOption pulls its name out of the command line; loadServiceConfig then merges the
 * file's JSON with an environment lookup passed in as a function, so a map or a lambda stands in
 * for the process environment. The fixtures pair a temporary directory with a log capture, because
 * a refused file shows in two places: an empty config and a single log line. One bad entry
 * discards the whole file, not just that entry.
 */
#include "platform/config.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <map>

#include "platform/log.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

using test::TempDir;
using test::writeText;

// The lookup holds its own copy of the map, so it stays valid after the temporary passed in is
// gone. An absent name gives nullopt, which is distinct from a name set to an empty string.
EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> values) {
  return [values](std::string_view name) -> std::optional<std::string> {
    auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// The arguments are the option, then the values of XDG_CONFIG_HOME and HOME. The option is
// returned as given, even when relative, while a relative or null XDG value is passed over in
// favour of HOME.
TEST(ConfigPath, OptionThenXdgConfigHomeThenHome) {
  EXPECT_EQ(configPath(std::filesystem::path("my.json"), "/x", "/h"), std::filesystem::path("my.json"));
  EXPECT_EQ(configPath(std::nullopt, "/x", "/h"), std::filesystem::path("/x/harvora/config.json"));
  EXPECT_EQ(configPath(std::nullopt, "relative", "/h"),
            std::filesystem::path("/h/.config/harvora/config.json"));
  EXPECT_EQ(configPath(std::nullopt, nullptr, "/h"), std::filesystem::path("/h/.config/harvora/config.json"));
  // Empty strings count as unset, so no candidate is left and the result is no path rather than a
  // path below the root.
  EXPECT_EQ(configPath(std::nullopt, "", ""), std::nullopt);
}

// The argument list is edited in place: the spaced form removes two entries and the form with an
// equals sign removes one, so what is left can go to the next parser in its old order.
TEST(TakeConfigOption, RemovesTheOptionAndLeavesTheRest) {
  std::vector<std::string_view> args = {"--level", "3", "--config", "a.json", "--headless"};
  std::string error;
  EXPECT_EQ(takeConfigOption(args, error), std::filesystem::path("a.json"));
  EXPECT_EQ(error, "");
  EXPECT_EQ(args, (std::vector<std::string_view>{"--level", "3", "--headless"}));

  args = {"--config=b.json"};
  EXPECT_EQ(takeConfigOption(args, error), std::filesystem::path("b.json"));
  EXPECT_TRUE(args.empty());

  args = {"--headless"};
  // No option at all is nullopt with an empty error; a misused option is nullopt with a message. A
  // caller has to look at the error to tell the two apart.
  EXPECT_EQ(takeConfigOption(args, error), std::nullopt);
  EXPECT_EQ(error, "");
}

TEST(TakeConfigOption, RefusesAMissingOrRepeatedFile) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"--config"}, {"--config="}, {"--config", ""}, {"--config", "a", "--config", "b"}};
  // Taken by value because takeConfigOption needs a list it can change and the table is const.
  for (auto args : cases) {
    std::string error;
    EXPECT_EQ(takeConfigOption(args, error), std::nullopt);
    EXPECT_NE(error.find("--config"), std::string::npos) << error;
  }
}

// The fixture only names the file and doesn't create it, so a test that writes nothing runs
// against a missing file. The directory must stay declared before the path, whose initialiser
// reads it.
class ConfigFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path file = dir.path() / "config.json";
  log::Capture logs;
};

// Having no config file is a normal state, so unlike a broken file it leaves the log empty.
TEST_F(ConfigFileTest, AMissingFileIsOfflineWithoutAWord) {
  const ServiceConfig config = loadServiceConfig(file, fakeEnvironment({}));
  EXPECT_FALSE(config.isOnline());
  EXPECT_TRUE(config.supportAddress.empty());
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(ConfigFileTest, ReadsEveryKeyAndTheEnvironmentWins) {
  // The file is built from the key table itself, so a key added there is covered here without an
  // edit. Each value carries its key's name, which would expose two keys that share one field.
  nlohmann::json all = nlohmann::json::object();
  for (const auto& key : serviceConfigKeys()) all[std::string(key.name)] = "file-" + std::string(key.name);
  writeText(file, all.dump());
  // Two keys are set in both places with different values; the loop below expects the
  // environment's value for these and the file's for the rest.
  const ServiceConfig config = loadServiceConfig(
      file,
      fakeEnvironment({{"HARVORA_SUPPORT_ADDRESS", "env@example.org"}, {"HARVORA_BACKEND_REST_KEY", "k"}}));
  for (const auto& key : serviceConfigKeys()) {
    // The table holds pointers to members, so the same entry that names a key also reaches its
    // field in any config object.
    const std::string& value = config.*(key.field);
    if (key.name == "supportAddress")
      EXPECT_EQ(value, "env@example.org");
    else if (key.name == "backendRestKey")
      EXPECT_EQ(value, "k");
    else
      EXPECT_EQ(value, "file-" + std::string(key.name));
  }
  EXPECT_TRUE(config.isOnline());
  EXPECT_TRUE(logs.lines().empty());
}

// With no path there is no file to read, and the backend's URL and application id are enough to be
// online.
TEST_F(ConfigFileTest, EnvironmentAloneIsEnough) {
  const ServiceConfig config =
      loadServiceConfig(std::nullopt, fakeEnvironment({{"HARVORA_BACKEND_URL", "http://127.0.0.1:1337/parse"},
                                                       {"HARVORA_BACKEND_APPLICATION_ID", "app"}}));
  EXPECT_TRUE(config.isOnline());
  EXPECT_EQ(config.backendUrl, "http://127.0.0.1:1337/parse");
}

// Derives the variable's name from the key: an underscore goes before each capital, then the
// letter is raised, so backendUrl becomes HARVORA_BACKEND_URL. The casts matter because the ctype
// functions are undefined for negative char values.
TEST_F(ConfigFileTest, EveryEnvironmentNameIsHarvoraAndTheKeyInCapitals) {
  for (const auto& key : serviceConfigKeys()) {
    std::string expected = "HARVORA_";
    for (const char c : key.name) {
      if (std::isupper(static_cast<unsigned char>(c))) expected += '_';
      expected += char(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(key.environment, expected);
  }
}

// The environment supplies the application id in each case, so a backendUrl kept from the broken
// file would put the config online. Being offline therefore shows that the valid entries beside
// the bad one were dropped too.
TEST_F(ConfigFileTest, ABrokenFileIsOneLineNamingFileAndKeyAndTheGameIsOffline) {
  struct Case {
    std::string text;
    std::string named;  // what the log line must name
  } cases[] = {
      {R"({"backendUrl": "http://x", "backendApplicationId": 7})", "\"backendApplicationId\" must be a text"},
      {R"({"backendUrl": "http://x", "backendAplicationId": "a"})", "unknown key \"backendAplicationId\""},
      {R"({"backendUrl": "http://x", "supportAddress": {"a": "b"}})", "supportAddress"},
      {R"({"backendUrl": "http://x",)", "config.json"},
      {R"(["backendUrl"])", "one JSON object"},
      {R"({"backendUrl": [[[[[[["deep"]]]]]]]})", "config.json"},
      {"{\"websiteUrl\": \"" + std::string(kMaxConfigValueLength + 1, 'w') + "\"}",
       "\"websiteUrl\" is longer"},
  };
  for (const auto& c : cases) {
    // The capture spans the whole test, so it is emptied here to make the count of one belong to
    // this case.
    logs.clear();
    writeText(file, c.text);
    const ServiceConfig config =
        loadServiceConfig(file, fakeEnvironment({{"HARVORA_BACKEND_APPLICATION_ID", "app"}}));
    EXPECT_FALSE(config.isOnline()) << c.text;
    EXPECT_TRUE(config.backendUrl.empty()) << c.text;
    // An assertion that stops the test, because the next line indexes the first entry.
    ASSERT_EQ(logs.lines().size(), 1u) << c.text;
    const std::string& line = logs.lines()[0];
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.named), std::string::npos) << line;
    EXPECT_NE(line.find("offline"), std::string::npos) << line;
  }
}

TEST_F(ConfigFileTest, AHugeFileIsRefusedUnread) {
  // The value alone is as long as the limit, so the JSON around it pushes the file 18 bytes over.
  writeText(file, "{\"websiteUrl\": \"" + std::string(kMaxConfigBytes, 'w') + "\"}");
  const ServiceConfig config = loadServiceConfig(file, fakeEnvironment({}));
  EXPECT_TRUE(config.websiteUrl.empty());
  ASSERT_EQ(logs.lines().size(), 1u);
  // The wording shows that the size check refused the file, not the limit on a single value or the
  // parser.
  EXPECT_NE(logs.lines()[0].find("larger than 64 KiB"), std::string::npos) << logs.lines()[0];
}

TEST_F(ConfigFileTest, SecretsNeverReachTheLog) {
  // A secret as a key's wrong kind of value, as the value of a misspelt key, and in a file the
  // JSON parser stops in (it quotes what it read last).
  for (const std::string text :
       {R"({"backendRestKey": ["SECRET123"]})", R"({"backendRestKey": "SECRET123", "x": 1})",
        R"({"backendRestKey": SECRET123})", "{\"backendRestKey\": \"SECRET123\n\"}",
        R"({"backendRestKey": "SECRET123)"}) {
    logs.clear();
    writeText(file, text);
    loadServiceConfig(file, fakeEnvironment({}));
    // A line must still be logged: silence would also keep the secret out, but would hide the
    // refusal.
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].find("SECRET123"), std::string::npos) << logs.lines()[0];
  }
  ServiceConfig config;
  config.backendRestKey = "SECRET123";
  config.backendUrl = "http://127.0.0.1:1337/parse";
  const std::string described = describeServiceConfig(config);
  EXPECT_EQ(described.find("SECRET123"), std::string::npos);
  // The description may say that the key is set, since only its value is secret.
  EXPECT_NE(described.find("backendRestKey"), std::string::npos);
}

TEST(ServiceConfig, NothingIsSetByDefault) {
  const ServiceConfig config;
  for (const auto& key : serviceConfigKeys()) EXPECT_TRUE((config.*(key.field)).empty()) << key.name;
  EXPECT_FALSE(config.isOnline());
}

}  // namespace
}  // namespace hv

namespace hv {
namespace {

// Covers store.products, whose value is an object of id and price pairs and so can't sit in the
// table of plain text fields.
class StoreProductsConfigTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "config.json";
  log::Capture logs;
};

TEST_F(StoreProductsConfigTest, TheProductsObjectIsReadInItsOrderFromTheFileOrTheEnvironment) {
  test::writeText(file, R"({"packageIdentifier": "com.example.harvora",
    "store.products": {"com.example.harvora.pack2": "$4.99", "com.example.harvora.pack1": "0,99 €"}})");
  ServiceConfig config = loadServiceConfig(file, [](std::string_view) { return std::nullopt; });
  EXPECT_EQ(config.packageIdentifier, "com.example.harvora");
  using Products = std::vector<std::pair<std::string, std::string>>;
  // The file lists pack2 first, yet pack1 is expected first: the pairs come out ordered by product
  // id, not by their place in the file.
  EXPECT_EQ(config.storeProducts,
            (Products{{"com.example.harvora.pack1", "0,99 €"}, {"com.example.harvora.pack2", "$4.99"}}));
  EXPECT_NE(describeServiceConfig(config).find("store.products"), std::string::npos);
  EXPECT_TRUE(logs.lines().empty());

  // The variable holds the products object itself, without the store.products key around it. The
  // return type is spelled out because the two returns have different types and could not be
  // deduced.
  config = loadServiceConfig(std::nullopt, [](std::string_view name) -> std::optional<std::string> {
    if (name == kStoreProductsEnvironment) return R"({"a.pack1": "$1"})";
    return std::nullopt;
  });
  EXPECT_EQ(config.storeProducts, (Products{{"a.pack1", "$1"}}));
}

TEST_F(StoreProductsConfigTest, ABrokenProductsObjectIsOneLineNamingTheProductAndNothingIsUsed) {
  std::string many = "{";
  // The bound is inclusive, so this makes one product more than the limit: 17 entries, p0 to p16,
  // against 16.
  for (std::size_t i = 0; i <= kMaxStoreProducts; ++i)
    many += (i ? ", " : "") + fmt::format("\"p{}\": \"$1\"", i);
  many += "}";
  struct Case {
    std::string products;
    std::string named;
  } cases[] = {
      {R"("$0.99")", "must be an object"},
      {R"({"pack 1": "$0.99"})", "product id \"pack 1\""},
      {R"({"": "$0.99"})", "product id \"\""},
      {R"({"a.pack1": 0.99})", "the price of \"a.pack1\""},
      {R"({"a.pack1": ""})", "the price of \"a.pack1\""},
      {R"({"a.pack1": "$0.99\n"})", "the price of \"a.pack1\""},
      {"{\"a.pack1\": \"" + std::string(kMaxPriceLength + 1, '9') + "\"}", "the price of \"a.pack1\""},
      {"{\"" + std::string(kMaxProductIdLength + 1, 'p') + "\": \"$1\"}", "product id"},
      {many, "more than 16 products"},
      {R"({"a.pack1": {"price": "$1"}})", "config.json"},
  };
  for (const auto& c : cases) {
    logs.clear();
    // A valid websiteUrl sits beside each broken object, and its absence below shows that the
    // whole file was discarded.
    test::writeText(file, R"({"websiteUrl": "https://example.org", "store.products": )" + c.products + "}");
    const ServiceConfig config = loadServiceConfig(file, [](std::string_view) { return std::nullopt; });
    EXPECT_TRUE(config.storeProducts.empty()) << c.products;
    EXPECT_TRUE(config.websiteUrl.empty()) << c.products;
    ASSERT_EQ(logs.lines().size(), 1u) << c.products;
    EXPECT_NE(logs.lines()[0].find(c.named), std::string::npos) << logs.lines()[0];
  }

  // The same refusal without a file: the line has to name the variable, as there is no path to
  // point to.
  logs.clear();
  const ServiceConfig config =
      loadServiceConfig(std::nullopt, [](std::string_view name) -> std::optional<std::string> {
        if (name == kStoreProductsEnvironment) return "{\"a.pack1\": 1}";
        return std::nullopt;
      });
  EXPECT_TRUE(config.storeProducts.empty());
  ASSERT_EQ(logs.lines().size(), 1u);
  EXPECT_NE(logs.lines()[0].find("HARVORA_STORE_PRODUCTS"), std::string::npos) << logs.lines()[0];
}

}  // namespace
}  // namespace hv
