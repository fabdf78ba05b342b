// SPDX-FileCopyrightText: 2026 The kestrune authors
// SPDX-License-Identifier: MIT

#include "secrets/secretText.h"

#include <gmock/gmock.h>
#include <string>

namespace
{

/// The text with each span in brackets, a guess in round ones.
std::string Marked(const std::string& text, const std::vector<SecretSpan>& spans)
{
    std::string marked;
    std::size_t at = 0;
    for (const SecretSpan& span : spans) {
        marked += text.substr(at, span.begin - at) + (span.isGuess ? "(" : "{") +
                  text.substr(span.begin, span.end - span.begin) + (span.isGuess ? ")" : "}");
        at = span.end;
    }
    return marked + text.substr(at);
}

std::string MarkedValue(const std::string& text)
{
    return Marked(text, FindSecretSpans(text));
}

std::string MarkedFile(const std::string& text)
{
    PhoneLists lists;
    lists.entries.push_back({"/config/a", "A", "strBlob", "", /*perAccount=*/false, /*isActive=*/true});
    return Marked(text, FindFileSecretSpans(text, SecretPlaces(lists)));
}

TEST(SecretText, AValueAfterAName)
{
    EXPECT_EQ(MarkedValue("password = heron one\nname=x"), "password = {heron one}\nname=x");
    EXPECT_EQ(MarkedValue("\"pin\": \"12\", \"a\": 1"), "\"pin\": \"{12}\", \"a\": 1");
    EXPECT_EQ(MarkedValue("http://h/?a=1&token=abc"), "http://h/?a=1&token={abc}");
    EXPECT_EQ(MarkedValue("pwd='a b' c"), "pwd='{a b}' c");
    EXPECT_EQ(MarkedValue("password=\r\nname=x"), "password=\r\nname=x");
    EXPECT_EQ(MarkedValue("nPinLength=4"), "nPinLength=4");
    EXPECT_EQ(MarkedValue("nPinLength=heron"), "nPinLength={heron}");
}

TEST(SecretText, AQuoteAfterABackslashEndsNoValue)
{
    EXPECT_EQ(MarkedValue(R"(pwd="ab\"REST" x)"), R"(pwd="{ab\"REST}" x)");
    EXPECT_EQ(MarkedValue("pwd=\"C:\\\" x\n\""), "pwd=\"{C:\\}\" x\n\"");
}

TEST(SecretText, ALineThatEndsInABackslashGoesOn)
{
    EXPECT_EQ(MarkedValue("pwd=a\\\n  b\\\r\nc\nd"), "pwd={a\\\n  b\\\r\nc}\nd");
    EXPECT_EQ(MarkedValue("pwd=a\\"), "pwd={a\\}");
}

TEST(SecretText, AnElement)
{
    EXPECT_EQ(MarkedValue("<UnlockPIN a=\"b\">12</UnlockPIN><x>y</x>"), "<UnlockPIN a=\"b\">{12}</UnlockPIN><x>y</x>");
    EXPECT_EQ(MarkedValue("<PinLength>12</PinLength>"), "<PinLength>12</PinLength>");
    EXPECT_EQ(MarkedValue("<pin>12"), "<pin>{12}");
}

TEST(SecretText, APrivateKey)
{
    EXPECT_EQ(MarkedValue("-----BEGIN PRIVATE KEY-----\nab\n-----END PRIVATE KEY-----"),
              "-----BEGIN PRIVATE KEY-----{\nab\n}-----END PRIVATE KEY-----");
    EXPECT_EQ(MarkedValue("x-----BEGIN RSA PRIVATE KEY----- ab"), "x-----BEGIN RSA PRIVATE KEY-----{ ab}");
    EXPECT_EQ(MarkedValue("-----BEGIN CERTIFICATE-----ab-----END"), "-----BEGIN CERTIFICATE-----ab-----END");
    EXPECT_EQ(MarkedValue("-----BEGIN A-----b-----END A----------BEGIN EC PRIVATE KEY-----ab-----END"),
              "-----BEGIN A-----b-----END A----------BEGIN EC PRIVATE KEY-----{ab}-----END");
}

TEST(SecretText, ASecretPlaceInAFile)
{
    EXPECT_EQ(MarkedFile("[A]\nstrBlob = x\nother=y\n[B]\nstrBlob=z\n"),
              "[A]\nstrBlob = {x}\nother=y\n[B]\nstrBlob=z\n");
}

TEST(SecretText, TheLastWordOfALineInAFile)
{
    EXPECT_EQ(MarkedFile("user bob password heron \nnext"), "user bob password (heron) \nnext");
    EXPECT_EQ(MarkedFile("password\theron"), "password\t(heron)");
    EXPECT_EQ(MarkedFile("the password of bob\nPinLength 12\nheron password"),
              "the password of bob\nPinLength 12\nheron password");
    EXPECT_EQ(MarkedValue("user bob password heron"), "user bob password heron");
}

TEST(SecretText, TextsInTheFormOfAnEncipheredValue)
{
    const std::string shortest(23, 'a');
    const std::string longest(159, '/');
    EXPECT_THAT(FindCipherTexts("a=" + shortest + "\n" + shortest.substr(1) + "=" + longest + "=" + longest + "b"),
                testing::ElementsAre(shortest, longest));
}

} // namespace
