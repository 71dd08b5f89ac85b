/*
 * Creates video sources and video analysis columns, each under a fresh id. CreateVideoDataSource
 * just names its source and returns it, the snapshot variant also goes through
 * RegisterVideoSource, and an analysis column goes through RegisterNewMeasurement and comes back
 * as a token.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/video/ZVideoAnalysisMeasurement.h"
#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"

ZData::IVideoDataSource* ZDataRepository::CreateVideoDataSource(const QString& name)
{
    auto* source = new ZVideoDataSource(ZExperimentUIDManager::Instance().CreateUID());
    source->SetLongName(name);
    return source;
}

ZData::IVideoDataSource* ZDataRepository::CreateVideoSnapshotDataSource(const QString& name, bool noSensor)
{
    auto* source = new ZVideoSnapshotDataSource(ZExperimentUIDManager::Instance().CreateUID(), noSensor);
    RegisterVideoSource(name, source);
    return source;
}

ZDataToken ZDataRepository::CreateVideoAnalysisMeasurement(int genericType, const QString& name,
                                                           const QString& objectName, int independentType,
                                                           Drosk::IVideoSensor* sensor, void* context)
{
    auto* column =
        new ZVideoAnalysisMeasurement(ZExperimentUIDManager::Instance().CreateUID(), genericType, independentType);
    // Sensor, context, object name and replay are all set up before registration, so whatever
    // registering sets off meets a complete column.
    column->SetVideoSensor(sensor);
    column->SetCallerContext(context);
    column->SetObjectName(objectName);
    JoinReplay(column);
    return RegisterNewMeasurement(name, column);
}
