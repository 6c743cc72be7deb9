// The fixture of the field tests: a fresh PC whose heap hands out every request, typed
// keys given as lists of BIOS codes, and a check that every call gave back its memory.
#ifndef TESTS_FIELDS_FIELD_TEST_H
#define TESTS_FIELDS_FIELD_TEST_H

#include "platform/dos/dos_testing.h"
#include "platform/pc/key_codes.h"
#include "platform/pc/key_names.h"
#include "tests/support/headless_test.h"

#include <string>
#include <string_view>
#include <vector>

using key_list = std::vector<uint16_t>;

// The keys that type `text` on the US layout ("\r" Enter, "\x1b" Esc, "\b" Backspace).
inline key_list typed(std::string_view text) {
    key_list codes;
    for (const char c : text) {
        codes.push_back(platform::bios_code_for_char(static_cast<uint8_t>(c)));
    }
    return codes;
}

inline key_list operator+(key_list first, const key_list &then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Names a parameterised test after the `name` of its case.
struct case_name {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &param) const {
        return param.param.name;
    }
};

// Names a test of a failed allocation after the request that fails (1 the first).
inline std::string allocation_name(const ::testing::TestParamInfo<int> &param) {
    return "allocation_" + std::to_string(param.param);
}

class field_test : public headless_test {
  protected:
    void SetUp() override {
        headless_test::SetUp();
        platform::testing::fail_allocation(0);
        blocks_before_ = platform::testing::allocations_outstanding();
    }
    void TearDown() override {
        platform::testing::fail_allocation(0);
        EXPECT_EQ(platform::testing::allocations_outstanding(), blocks_before_)
            << "a heap block was not given back";
    }

    static void push(const key_list &codes) {
        for (const uint16_t code : codes) {
            key(code);
        }
    }
    static size_t keys_left() { return platform::headless::keys_left(); }

  private:
    int blocks_before_ = 0;
};

#endif
