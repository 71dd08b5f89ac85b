#pragma once

#include <gtest/gtest.h>

#include "data/repository/ZDataRepository.h"
#include "data/sources/DataSourceTestColumn.h"

#include <utility>

namespace TestSupport {

// A repository made as the data engine makes it (with its selection
// manager), and destroyed after the test.
class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        ASSERT_NE(repository, nullptr);
    }
    void TearDown() override
    {
        ZDataRepository::Destroy();
    }

    // Hands a new column to the repository, which owns it from then on.
    template <class Column, class... Arguments>
    Column* Add(Arguments&&... arguments)
    {
        auto* column = new Column(std::forward<Arguments>(arguments)...);
        repository->AddDataSource(column);
        return column;
    }
    TestColumn* AddOfType(int type, const QString& longName = QString())
    {
        auto* column = Add<TestColumn>(type);
        column->SetLongName(longName);
        return column;
    }

    ZDataRepository* repository = nullptr;
};

}  // namespace TestSupport
