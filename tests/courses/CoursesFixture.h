#pragma once

// What every courses test runs against: the stand-in server with its demo data, a home and a
// temporary folder of its own, and the platform's test double.

#include "FakePlatformServices.h"
#include "TestSupport.h"

#include "platform/AppFolders.h"

namespace vek::test {

struct CoursesFixture
{
    CoursesFixture() { AppFolders::setTemp(home.path(QStringLiteral("tmp"))); }
    ~CoursesFixture() { AppFolders::setTemp(QString()); }

    ServerFixture fx;
    TempHome home;
    FakePlatformServices platform;
};

} // namespace vek::test
