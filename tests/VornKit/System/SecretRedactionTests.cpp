#include "VornKit/System/VornAppLogger.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

struct RedactionCase {
  const char* name;
  std::string input;
  std::string expected;
};

class SecretRedactionTest : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(SecretRedactionTest, RedactsCredentials) {
  EXPECT_EQ(VornAppLogger::redactSecrets(GetParam().input), GetParam().expected);
}

// Key-shaped strings are assembled from parts so that no scanner takes this
// file for one holding real credentials.
const std::string openAIKey = std::string("sk-") + "proj_Ab12Cd34Ef56";
const std::string googleKey = std::string("AIza") + "SyA1b2C3d4E5f6G7h8";

INSTANTIATE_TEST_SUITE_P(
    Rules, SecretRedactionTest,
    ::testing::Values(
        // Bearer credentials: at least 8 allowed characters, no word boundary needed.
        RedactionCase{"Bearer", "Authorization: Bearer abc.DEF_12-x done",
                      "Authorization: Bearer [REDACTED] done"},
        RedactionCase{"BearerAnyCaseGlued", "xBEARER\t\tabcdefgh", "xBEARER\t\t[REDACTED]"},
        RedactionCase{"BearerSevenCharactersKept", "Bearer abcdefg", "Bearer abcdefg"},
        RedactionCase{"BearerNeedsWhiteSpace", "Bearer:abcdefghij", "Bearer:abcdefghij"},
        RedactionCase{"BearerAfterNoBreakSpace", "bearer\u00A0abcdefgh1", "bearer\u00A0[REDACTED]"},
        // Secret API keys as whole words, prefix included.
        RedactionCase{"SecretKey", "key " + openAIKey + ".", "key [REDACTED_KEY]."},
        RedactionCase{"SecretKeyGluedToLetterKept", "x" + openAIKey, "x" + openAIKey},
        RedactionCase{"SecretKeyGluedToUnderscoreKept", "_" + openAIKey, "_" + openAIKey},
        RedactionCase{"SecretKeyTooShortKept", "sk-abc123456", "sk-abc123456"},
        RedactionCase{"SecretKeyTrailingHyphenStays", openAIKey + "- next", "[REDACTED_KEY]- next"},
        RedactionCase{"GoogleKey", "(" + googleKey + ")", "([REDACTED_KEY])"},
        RedactionCase{"GoogleKeyGluedToDigitKept", "7" + googleKey, "7" + googleKey},
        RedactionCase{"GoogleKeyIsCaseSensitive", "aiza" + googleKey.substr(4),
                      "aiza" + googleKey.substr(4)},
        // Secret assignments: the word and separator stay, the value goes.
        RedactionCase{"PasswordEquals", "login password=hunter2, retry", "login password=[REDACTED], retry"},
        RedactionCase{"AssignmentKinds", "TOKEN: a1;Secret = b2 apikey=c3 api_key:d4 api-key=e5",
                      "TOKEN: [REDACTED];Secret = [REDACTED] apikey=[REDACTED] api_key:[REDACTED] "
                      "api-key=[REDACTED]"},
        RedactionCase{"InsideLongerWord", "access_token=xyz&scope=all", "access_token=[REDACTED]"},
        RedactionCase{"NoValueKept", "token= , password:", "token= , password:"},
        RedactionCase{"UnrelatedWordKept", "tokens: 5, secretary: Bob", "tokens: 5, secretary: Bob"},
        // Quoted forms.
        RedactionCase{"JsonToken", R"({"token":"abc 123","user":"me"})",
                      R"({"token":"[REDACTED]","user":"me"})"},
        RedactionCase{"JsonApiKeyWithBlanks", R"({"api_key" : "k/1\"2", "n": 1})",
                      R"({"api_key" : "[REDACTED]", "n": 1})"},
        RedactionCase{"QuotedPassword", R"(password: "correct horse battery")",
                      R"(password: "[REDACTED]")"},
        RedactionCase{"SingleQuotedSecret", "secret='s p a c e' ok", "secret='[REDACTED]' ok"},
        RedactionCase{"EscapedJsonInText", R"(body={\"token\":\"abc\"})",
                      R"(body={\"token\":\"[REDACTED]\"})"},
        RedactionCase{"UnterminatedQuoteHidesRest", R"(password: "abc def)", R"(password: "[REDACTED])"},
        RedactionCase{"EmptyQuotedValueKept", R"("token":"")", R"("token":"")"},
        // Basic authorisation.
        RedactionCase{"AuthorizationBasic", "Authorization: Basic dXNlcjpwYXNz==; next",
                      "Authorization: Basic [REDACTED]; next"},
        RedactionCase{"QuotedAuthorizationBasic", R"({"Authorization":"basic dXNlcjpw"})",
                      R"({"Authorization":"basic [REDACTED]"})"},
        RedactionCase{"BasicAloneKept", "basic usage is fine", "basic usage is fine"},
        // Credential shapes of everyday tools.
        RedactionCase{"BearerWithAllTokenCharacters",
                      "Authorization: Bearer abcdefghij/KLMNOP+qrs~tuv== next",
                      "Authorization: Bearer [REDACTED] next"},
        RedactionCase{"QuotedBearer", R"(Authorization: Bearer "eyJhbGciOiJIUzI1NiJ9.payload.sig")",
                      R"(Authorization: Bearer "[REDACTED]")"},
        RedactionCase{"AuthorizationAnyScheme", "Authorization: token ghp_16C7e42F292c6912E77 (retry)",
                      "Authorization: token [REDACTED] (retry)"},
        RedactionCase{"ProxyAuthorization", "Proxy-Authorization: Negotiate YIIabc123=",
                      "Proxy-Authorization: Negotiate [REDACTED]"},
        RedactionCase{"DigestParametersToEndOfLine",
                      "Authorization: Digest username=\"bob\", response=\"6629fae4\"\nnext line",
                      "Authorization: Digest [REDACTED]\nnext line"},
        RedactionCase{"DigestInsideJson", R"({"Authorization":"Digest username=\"bob\", nc=1","n":1})",
                      R"({"Authorization":"Digest [REDACTED]","n":1})"},
        RedactionCase{"UrlPassword", "git clone https://alice:S3cr3t:x@git.example.com/team/repo.git failed",
                      "git clone https://alice:[REDACTED]@git.example.com/team/repo.git failed"},
        RedactionCase{"UrlWithoutPasswordKept", "https://alice@host/a http://host:8080/b?c=d@e",
                      "https://alice@host/a http://host:8080/b?c=d@e"},
        RedactionCase{"SecretNameWithSuffix", "AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCY x",
                      "AWS_SECRET_ACCESS_KEY=[REDACTED] x"},
        RedactionCase{"SuffixBlanksAndQuotes", "SECRET_KEY = 'django-insecure-abc'; password-hash:\"h h\"",
                      "SECRET_KEY = '[REDACTED]'; password-hash:\"[REDACTED]\""},
        RedactionCase{"SecretOptions",
                      R"(mysql --password hunter2 -u root; gh --with-token "a b" --client-secret=c)",
                      R"(mysql --password [REDACTED] -u root; gh --with-token "[REDACTED]" )"
                      R"(--client-secret=[REDACTED])"},
        RedactionCase{"SecretOptionFollowedByOptionKept", "--password --verbose --tokens 5",
                      "--password --verbose --tokens 5"},
        RedactionCase{"UserOptions", "curl -u alice:hunter2 https://x; curl --proxy-user 'bob:pw' -u root x",
                      "curl -u alice:[REDACTED] https://x; curl --proxy-user 'bob:[REDACTED]' -u root x"},
        RedactionCase{"Cookie", "Cookie: sessionid=8f14e45f; theme=dark\nSet-Cookie: id=a1; Path=/; HttpOnly",
                      "Cookie: [REDACTED]\nSet-Cookie: [REDACTED]"},
        RedactionCase{"CookieInsideJson", R"({"cookie":"sid=1; b=2","cookies":3})",
                      R"({"cookie":"[REDACTED]","cookies":3})"},
        // A Bearer rule must not swallow the name of a secret assignment after it.
        RedactionCase{"BearerBeforeAssignmentKeepsName",
                      "token_type: Bearer access_token: hunter2secret\ntoken_type=Bearer "
                      "access_token=hunter2secret",
                      "token_type: [REDACTED] access_token: [REDACTED]\ntoken_type=[REDACTED] "
                      "access_token=[REDACTED]"},
        RedactionCase{"BearerThenAssignmentOnNextLine", "Bearer\naccess_token=hunter2secret",
                      "Bearer\naccess_token=[REDACTED]"},
        RedactionCase{"BearerThenSuffixedSecretName", "Bearer SECRET_ACCESS_KEY=hunter2secret",
                      "Bearer SECRET_ACCESS_KEY=[REDACTED]"},
        RedactionCase{"AssignedBearerCredentialHidden", "token: Bearer abcdefghij end",
                      "token: [REDACTED] end"},
        // A credential that merely ends in a secret word before padding or a
        // colon is still a credential.
        RedactionCase{"BearerEndingInSecretWordBeforePunctuation",
                      "Bearer Qm9iQWxpY2VkZXZpY2Vfc2VjcmV0Token=, next\nBearer Qm9iQWxpY2VkZXZpY2Vfc2VjcmV0secret==)",
                      "Bearer [REDACTED], next\nBearer [REDACTED])"},
        // The white space after "Bearer" may hold line breaks: a credential
        // wrapped onto the next line is hidden, a short next line stays.
        RedactionCase{"BearerCredentialOnNextLine",
                      "Authorization: Bearer\n    eyJhbGciOiJIUzI1NiJ9.payload.sig\nretrying",
                      "Authorization: Bearer\n    [REDACTED]\nretrying"},
        RedactionCase{"BearerCredentialAfterCrLf", "bearer\r\n\tabcdefgh12== (expired)",
                      "bearer\r\n\t[REDACTED] (expired)"},
        RedactionCase{"BearerAtLineEndKeepsShortNextLine", "WWW-Authenticate: Bearer\nnext try in 5 s",
                      "WWW-Authenticate: Bearer\nnext try in 5 s"},
        // A header on the next line is left to its own rule, which hides its
        // value: taking its name as the credential would show that value.
        RedactionCase{"SchemeAtLineEndLeavesNextHeader",
                      "WWW-Authenticate: Bearer\r\nSet-Cookie: session=Zg_NHlDTty0wOROAq1\r\n"
                      "Authorization: Bearer\r\nProxy-Authorization: Basic dXNlcjpodW50ZXIyMDI2\r\n",
                      "WWW-Authenticate: Bearer\r\nSet-Cookie: [REDACTED]\r\n"
                      "Authorization: Bearer\r\nProxy-Authorization: Basic [REDACTED]\r\n"},
        RedactionCase{"BearerEndingInSecretWord",
                      "Bearer abcdefghSecret=\nBearer abcdefghijklmnopToken== x\nBearer aaaaaaaa_token=\n"
                      "sending Bearer 3f9a8c7d6e5b4a39Password:",
                      "Bearer [REDACTED]\nBearer [REDACTED] x\nBearer [REDACTED]\nsending Bearer [REDACTED]:"},
        // The white space after the separator may hold line breaks: a value
        // on the next line is hidden.
        RedactionCase{"PasswordValueOnNextLine", "db:\n  password:\n    hunter2\n  user: bob",
                      "db:\n  password:\n    [REDACTED]\n  user: bob"},
        RedactionCase{"ValueOnNextLineKinds",
                      "api_key =\r\n\tabc123; Secret:\n\n'quoted value' token=\n  \"x y\"",
                      "api_key =\r\n\t[REDACTED]; Secret:\n\n'[REDACTED]' token=\n  \"[REDACTED]\""},
        // When the next line starts another secret assignment, that one is
        // its own: it hides its value instead of losing its name.
        RedactionCase{"EmptyValueLeavesNextLine", "password:\ntoken: ghp_hunter2secret",
                      "password:\ntoken: [REDACTED]"},
        RedactionCase{"EmptyValueInIndentedBlock", "config:\n  password:\n  token: ghp_hunter2secret\n",
                      "config:\n  password:\n  token: [REDACTED]\n"},
        RedactionCase{"EmptyValuesDownTheLines", "password:\n  token:\n    ghp_hunter2secret\n",
                      "password:\n  token:\n    [REDACTED]\n"},
        RedactionCase{"AssignedSchemeHidesCredential",
                      "X-Auth-Token: Basic dXNlcjpodW50ZXIy\napi_key=NEGOTIATE 'YII abc'; next",
                      "X-Auth-Token: [REDACTED]\napi_key=[REDACTED]; next"},
        RedactionCase{"SchemeWordAloneStaysOneValue", "token=basic\tsecret: x",
                      "token=[REDACTED]\tsecret: [REDACTED]"},
        // URL passwords with unencoded delimiters.
        RedactionCase{"UrlPasswordWithDelimiters",
                      "https://bob:pa/ss@example.com https://bob:pa#ss@example.com "
                      "<https://bob:pa?ss@example.com/x> https://bob:hunter2@secret@example.com",
                      "https://bob:[REDACTED]@example.com https://bob:[REDACTED]@example.com "
                      "<https://bob:[REDACTED]@example.com/x> https://bob:[REDACTED]@example.com"},
        RedactionCase{"UrlColonOutsideAuthorityKept",
                      "https://example.com/a:b@c https://example.com:443/a:b@c https://bob:@host",
                      "https://example.com/a:b@c https://example.com:443/a:b@c https://bob:@host"},
        // Rules apply one after the other.
        RedactionCase{"KeyInsideAssignment", "api_key=" + openAIKey, "api_key=[REDACTED]"},
        RedactionCase{"NothingToRedact", "Scanned /Users/me/Downloads in 2.3 s",
                      "Scanned /Users/me/Downloads in 2.3 s"}),
    [](const ::testing::TestParamInfo<RedactionCase>& info) { return std::string(info.param.name); });

TEST(SecretRedactionLongInputTest, HandlesLongValuesWithoutDeepRecursion) {
  const std::string value(1 << 20, 'x');
  EXPECT_EQ(VornAppLogger::redactSecrets("token=" + value + " end"), "token=[REDACTED] end");
  EXPECT_EQ(VornAppLogger::redactSecrets("Bearer " + value), "Bearer [REDACTED]");
  EXPECT_EQ(VornAppLogger::redactSecrets("https://u:" + value + "@h"), "https://u:[REDACTED]@h");
}

}  // namespace
}  // namespace vorn
