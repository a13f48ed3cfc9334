#include "json_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "utf8.h"

namespace pawnforge {
namespace {

class JsonTextTest : public ::testing::Test {
 protected:
  void TearDown() override { JSGlobalContextRelease(context_); }

  // The value as JSON text, written by the engine itself.
  std::u16string written(JSValueRef value) {
    JSStringRef json = JSValueCreateJSONString(context_, value, 0, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(json)),
                       JSStringGetLength(json));
    JSStringRelease(json);
    return out;
  }

  // The engine's own parse of a copy of the text, to compare with.
  std::u16string copiedParse(const std::string& utf8) {
    JSStringRef text = JSStringCreateWithUTF8CString(utf8.c_str());
    JSValueRef value = JSValueMakeFromJSONString(context_, text);
    JSStringRelease(text);
    return value ? written(value) : u"(not JSON)";
  }

  JSGlobalContextRef context_ = JSGlobalContextCreate(nullptr);
};

TEST_F(JsonTextTest, ParsesLikeTheEngineAndRefusesWhatIsNotJson) {
  const std::vector<std::string> documents = {
      R"([{"id":"bot_1","whiteName":"Zoé ♞","pgn":"[Event \"Partie d’entraînement\"]\n1. e4 *"}])",
      R"({"note":"𝄞😀","n":-1.5e3,"ok":true,"none":null,"list":[[],{}]})",
      R"("\ud834\udd1e")",
  };
  for (const auto& document : documents) {
    JSValueRef value = parseJsonText(context_, *utf16FromUtf8(document));
    ASSERT_NE(value, nullptr) << document;
    EXPECT_EQ(written(value), copiedParse(document)) << document;
  }
  // The whole text counts: JSON followed by a NUL and more is not JSON.
  const std::vector<std::string> refused = {"", "{", "pas du JSON, Zoé",
                                            std::string("{\"a\":1}\0x", 9)};
  for (const auto& text : refused)
    EXPECT_EQ(parseJsonText(context_, *utf16FromUtf8(text)), nullptr) << text;
}

// The text is parsed where it lies, without a copy: what the parse made must not lean on it
// once the caller has freed it.
TEST_F(JsonTextTest, ParsedValuesOutliveTheirText) {
  std::string document = "[";
  for (int i = 0; i < 300; ++i)
    document += (i ? "," : "") + std::string(R"({"pgn":")") + std::string(i * 41 % 6000, 'e') +
                R"(\n1. e4 e5 *","name":"Zoé )" + std::to_string(i) + R"("})";
  document += "]";
  auto text = std::make_unique<LargeU16String>(*utf16FromUtf8(document));
  JSValueRef value = parseJsonText(context_, *text);
  ASSERT_NE(value, nullptr);
  JSValueProtect(context_, value);
  text->assign(text->size(), u'#');
  text.reset();
  JSGarbageCollect(context_);
  EXPECT_EQ(written(value), copiedParse(document));
  JSValueUnprotect(context_, value);
}

}  // namespace
}  // namespace pawnforge
