#pragma once

#include "Editor/Sci.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace TestEditors {

// A real editor, shown under the offscreen platform and exposed.
inline std::unique_ptr<Sci> Shown(int width = 600, int height = 300) {
    auto sci = std::make_unique<Sci>();
    sci->resize(width, height);
    sci->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sci.get()));
    return sci;
}

}  // namespace TestEditors
