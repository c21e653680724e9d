#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/LibraryLoader.h"

namespace {

// A library or a function that is not there is a failure the caller can see,
// never a null function that is later called.
TEST(LibraryLoader, MissingLibraryOrFunctionIsAFailureNamingIt) {
    struct Case {
        const char* library;
        const char* second;  // bound after "cos"
        bool ok;
        const char* named;   // in the error
    };
    const Case cases[] = {
        {"libm.so.6", "sin", true, ""},
        {"libwel-nowhere.so.7", "sin", false, "libwel-nowhere.so.7"},
        {"libm.so.6", "wel_no_such_function", false, "wel_no_such_function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + c.second);
        platform::LibraryLoader lib(c.library);
        double (*cosine)(double) = nullptr;
        double (*second)(double) = nullptr;
        lib.bind(cosine, "cos");
        lib.bind(second, c.second);
        EXPECT_EQ(lib.ok(), c.ok);
        if (c.ok) {
            ASSERT_TRUE(cosine && second);
            EXPECT_EQ(cosine(0.0), 1.0);
            EXPECT_TRUE(lib.error().empty());
        } else {
            EXPECT_EQ(second, nullptr);
            EXPECT_NE(lib.error().find(c.named), std::string::npos) << lib.error();
        }
    }
}

}  // namespace
