/*
 * Gives each test its own current parameter store and helpers to fill it. A trial comes before its
 * runs, since AddRun takes the id that AddTrial returns.
 */
#pragma once

#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QUuid>

// A current parameter store for the test, with helpers that register trials
// and runs the way the repository does.
class ParameterStoreTest : public ::testing::Test {
protected:
    ParameterStoreTest()
    {
        // Created in the constructor, so the store already exists when a derived fixture's members
        // and SetUp run. m only borrows it; the destructor ends it through DestroyCurrent.
        ZDataParameterManager::CreateCurrent();
        m = ZDataParameterManager::Current();
    }
    ~ParameterStoreTest() override { ZDataParameterManager::DestroyCurrent(); }

    QUuid AddTrial(uint number)
    {
        const QUuid id = QUuid::createUuid();
        // The row is registered under its new id before any value is set on it.
        m->EnsureTrial(id);
        m->SetDataParameterValue(id, TrialNumberParameterID, number, true, false);
        return id;
    }
    QUuid AddRun(uint number, const QUuid& trial, const QString& name = QString())
    {
        const QUuid id = QUuid::createUuid();
        m->EnsureRun(id);
        m->SetRunParameterValue(id, TrialIDParameterID, trial, true, false);
        m->SetRunParameterValue(id, RunNumberParameterID, number, true, false);
        // Without a name the parameter is not set at all, which differs from storing an empty
        // text.
        if (!name.isEmpty())
            m->SetRunParameterValue(id, RunNameParameterID, name, true, false);
        return id;
    }

    ZDataParameterManager* m = nullptr;
};
