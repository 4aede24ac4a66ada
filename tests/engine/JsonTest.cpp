#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/services/JsonUtil.h"

namespace {

// The default parse flags of the system's JSON library crash on the first input (the exponent sum
// overflows into a table index) and overflow the stack on deep nesting; the helper's flags must not.
TEST(JsonTest, HostileNumbersFailOrReadAsFiniteValues) {
    struct Case {
        std::string text;
        bool parses;
        double value;  // when it parses
    };
    const Case cases[] = {
        // Exponents near the int range are refused before the parser's exponent arithmetic can overflow.
        {"[0.0000000001e-2147483639]", false, 0},
        {"[1e-2147483648]", false, 0},
        {"[1e-0000000000000000005]", true, 1e-5},
        // Very long numbers send the parser's digit arithmetic out of its tables.
        {"[1." + std::string(800, '8') + "]", false, 0},
        // Many digits and an exponent that is moderate on its own push the parser out of its table too.
        {"[0.033333332333333388088877008e-0000000000000332]", false, 0},
        {"[1.5e-250]", true, 1.5e-250},
        {"[2e250]", true, 2e250},
        {"{\"e\": \"1e99999999999\"}", true, -1},
        {"[-1e-400]", false, 0},
        {"[0.0000000001e2147483647]", false, 0},
        {"[1e400]", false, 0},
        {"[1e251]", false, 0},
        {"[123456789012345678901234567890e-10]", true, 12345678901234567890.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        std::string error;
        bool ok = engine::parseJson(c.text, doc, &error);
        ASSERT_EQ(ok, c.parses) << error;
        if (ok && c.value == -1) {
            EXPECT_TRUE(doc.IsObject());  // inside a string it is only text
        } else if (ok) {
            ASSERT_TRUE(doc.IsArray() && doc.Size() == 1 && doc[0].IsNumber());
            EXPECT_TRUE(std::isfinite(doc[0].GetDouble()));
            EXPECT_DOUBLE_EQ(doc[0].GetDouble(), c.value);
        } else {
            EXPECT_NE(error.find("offset"), std::string::npos) << error;
            EXPECT_TRUE(doc.IsNull());
        }
    }
}

TEST(JsonTest, DeepNestingDoesNotOverflowTheStack) {
    const size_t depth = 200000;
    rapidjson::Document doc;
    std::string error;
    EXPECT_FALSE(engine::parseJson(std::string(depth, '['), doc, &error));
    EXPECT_NE(error.find("offset " + std::to_string(depth)), std::string::npos) << error;

    // Balanced, it is a valid document; building and freeing it stays off the stack too.
    EXPECT_TRUE(engine::parseJson(std::string(depth, '[') + std::string(depth, ']'), doc, &error)) << error;
    EXPECT_TRUE(doc.IsArray());
}

TEST(JsonTest, NormalDocumentParsesAndTypedReadsTolerateWrongTypes) {
    rapidjson::Document doc;
    std::string error;
    ASSERT_TRUE(engine::parseJson(R"({"n": 3, "f": 0.5, "s": "A", "neg": -7, "list": [1, 2], "obj": {}})",
                                  doc, &error))
        << error;
    int i = 0;
    float f = 0;
    std::string s;
    EXPECT_TRUE(engine::jsonInt(doc, "n", i));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(engine::jsonFloat(doc, "f", f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_TRUE(engine::jsonFloat(doc, "neg", f));
    EXPECT_EQ(f, -7.0f);
    EXPECT_TRUE(engine::jsonString(doc, "s", s));
    EXPECT_EQ(s, "A");
    EXPECT_NE(engine::jsonMember(doc, "list"), nullptr);

    i = 42, f = 42, s = "keep";
    EXPECT_FALSE(engine::jsonInt(doc, "f", i));
    EXPECT_FALSE(engine::jsonInt(doc, "missing", i));
    EXPECT_FALSE(engine::jsonFloat(doc, "s", f));
    EXPECT_FALSE(engine::jsonString(doc, "n", s));
    EXPECT_FALSE(engine::jsonInt(doc["list"], "n", i)) << "not an object";
    EXPECT_EQ(engine::jsonMember(doc["list"], "n"), nullptr);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(f, 42.0f);
    EXPECT_EQ(s, "keep");

    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "nul"}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_FALSE(engine::parseJson(bad, doc, &error));
        EXPECT_FALSE(error.empty());
    }
}

// A zero with a fraction or an exponent reached the parser's full-precision path with a significand of
// zero (undefined behaviour there); it must read as zero, and malformed look-alikes must still fail.
TEST(JsonTest, ZerosWithFractionOrExponentReadAsZero) {
    const struct {
        std::string text;
        bool parses;
    } cases[] = {
        {"[0e77]", true},
        {"[0e50]", true},
        {"[0.000e77]", true},
        {"[-0E+200]", true},
        {"[0.0e-250]", true},
        {"[0." + std::string(40, '0') + "]", true},  // no exponent, but far below the fast path
        {"[00e5]", false},                           // leading zero: not JSON
        {"[0.e5]", false},                           // no fraction digit
        {"[0e]", false},
        {"0e50e", false},  // the parser reads "0e50" before it finds the fault
        {"[0e50e5]", false},
        {"[0e0e77]", false},  // the rewrite must not join "0e0" and "e77" into a new number
        // Rounding 2^64 - 1 up by its next digit wrapped the parser's significand to zero.
        {"[1844674407370955161562]", false},
        {"[0.0018446744073709551615999e3]", false},
        {"[-e5]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        std::string error;
        ASSERT_EQ(engine::parseJson(c.text, doc, &error), c.parses) << error;
        if (!c.parses) continue;
        ASSERT_TRUE(doc.IsArray() && doc.Size() == 1 && doc[0].IsNumber());
        EXPECT_EQ(doc[0].GetDouble(), 0.0);
    }
    // The rewrite keeps offsets: a later fault is reported where it stands in the file.
    rapidjson::Document doc;
    std::string error;
    EXPECT_FALSE(engine::parseJson("[0.000e77, x]", doc, &error));
    EXPECT_NE(error.find("offset 11"), std::string::npos) << error;
}

}  // namespace
