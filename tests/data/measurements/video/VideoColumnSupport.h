/*
 * Prepares video tests: a repository, a staging folder with a sentinel file that must survive, and
 * a measurement already linked to a fake camera. SetUp builds on the repository fixture's own, and
 * TearDown does its part before handing over to it.
 */
#pragma once

#include "core/files/ApplicationFolders.h"
#include "data/repository/RepositoryFixture.h"
#include "data/storage/StagingFolder.h"
#include "hardware/api/FakeVideoHardware.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace TestSupport {

// A repository, a staging folder with a sentinel file beside its
// subfolders, a camera and a video measurement holding it.
class VideoColumnTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ASSERT_TRUE(StagingFolder::Write(SentinelPath(), QByteArrayLiteral("keep me")));
        measurement.sensor = &camera;
    }
    void TearDown() override
    {
        // Tests may have switched removal off, so it is turned on again before the base fixture
        // tears down.
        SetRemoveStorageFilesOnClose(true);
        RepositoryTest::TearDown();
    }

    QString SentinelPath() const { return staging.PathOf(QStringLiteral("sentinel.txt")); }
    bool SentinelIntact() const { return StagingFolder::Bytes(SentinelPath()) == QByteArrayLiteral("keep me"); }
    QString VideoPath(const QString& name) const { return staging.PathOf(QStringLiteral("videos/") + name); }
    QString ImagePath(const QString& name) const { return staging.PathOf(QStringLiteral("images/") + name); }
    static bool Touch(const QString& path) { return StagingFolder::Write(path, QByteArrayLiteral("picture")); }

    // A new element of the test's document.
    QDomElement NewElement(const QString& tag) { return document.createElement(tag); }

    StagingFolder staging;
    FakeVideoSensor camera;
    // Points to camera, which is declared first and therefore destroyed later.
    FakeVideoMeasurement measurement;
    QDomDocument document;
};

}  // namespace TestSupport
