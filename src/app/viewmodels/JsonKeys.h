#pragma once

// The JSON vocabulary between the page and the back end: the member names of
// view-model requests and replies and of the data engine's requests. The page
// relies on the exact text of each, capital letters included, and members are
// compared by their full text, so "isRunTracked" and "IsRunTracked" are two
// different members. A few texts are named twice, each user group keeping its
// own constant ("RunNumber" three times; "UnitName", "DataIndex",
// "BeginDataIndex", "SelectionScopeID" and "GetStatistics" twice).
//
// The kinds of numbered objects whose default names the name factory keeps
// ("Set" ... "TrackedObject") are Namespaces::Key in data/values/NamespaceKeys.h.
namespace JsonKeys {
// Request keys and the scope trigger's keys.
inline constexpr char ViewModelID[] = "ViewModelID";
inline constexpr char Type[] = "Type";
inline constexpr char PreTrigger[] = "PreTrigger";
inline constexpr char SwitchingDataSource[] = "SwitchingDataSource";
inline constexpr char Value[] = "Value";
inline constexpr char TriggerMode[] = "TriggerMode";
inline constexpr char DataLength[] = "DataLength";
inline constexpr char PostTrigger[] = "PostTrigger";
inline constexpr char TriggerOptions[] = "TriggerOptions";
inline constexpr char Threshold[] = "Threshold";
inline constexpr char SampleRate[] = "SampleRate";
inline constexpr char OneShot[] = "OneShot";
inline constexpr char FrameMode[] = "FrameMode";
inline constexpr char Function[] = "Function";
inline constexpr char FastestSampleRate[] = "FastestSampleRate";
inline constexpr char SlowestSampleRate[] = "SlowestSampleRate";

// Keys common to several view models.
inline constexpr char UnitType[] = "UnitType";
inline constexpr char DataColor[] = "DataColor";
inline constexpr char RunDataGroupList[] = "RunDataGroupList";
inline constexpr char ErrorBarType[] = "ErrorBarType";
inline constexpr char Statistics[] = "Statistics";
inline constexpr char FirstSetName[] = "FirstSetName";
inline constexpr char PercentErrorBelow[] = "PercentErrorBelow";
inline constexpr char SpecialRunNumber[] = "SpecialRunNumber";
inline constexpr char ConnectError[] = "ConnectError";
inline constexpr char ScaleLiveData[] = "ScaleLiveData";
inline constexpr char IsRunTracked[] = "IsRunTracked";
inline constexpr char ErrorBarsEnabled[] = "ErrorBarsEnabled";
inline constexpr char ErrorBarRunsToInclude[] = "ErrorBarRunsToInclude";
inline constexpr char ErrorValueBelow[] = "ErrorValueBelow";
inline constexpr char ErrorValueAbove[] = "ErrorValueAbove";
inline constexpr char PercentErrorAbove[] = "PercentErrorAbove";
inline constexpr char DataGroup[] = "DataGroup";
inline constexpr char ExcludeDelete[] = "ExcludeDelete";
inline constexpr char ConnectErrorFunction[] = "ConnectErrorFunction";
inline constexpr char IndRunNumber[] = "IndRunNumber";
inline constexpr char ShowUnknown[] = "ShowUnknown";
inline constexpr char UnitTypeList[] = "UnitTypeList";
inline constexpr char DataError[] = "DataError";
inline constexpr char DataSymbol[] = "DataSymbol";
inline constexpr char UnitName[] = "UnitName";
inline constexpr char success[] = "success";
inline constexpr char RunList[] = "RunList";
inline constexpr char MeasurementName[] = "MeasurementName";
inline constexpr char IndMeasurementEUID[] = "IndMeasurementEUID";
inline constexpr char DataInterfaceID[] = "DataInterfaceID";
inline constexpr char ReturnValue[] = "ReturnValue";
inline constexpr char RunNumber[] = "RunNumber";
inline constexpr char MeasurementID[] = "MeasurementID";
inline constexpr char PlaybackSpeed[] = "PlaybackSpeed";
inline constexpr char PlaybackTime[] = "PlaybackTime";
inline constexpr char RunName[] = "RunName";
inline constexpr char MeasurementEUID[] = "MeasurementEUID";
inline constexpr char State[] = "State";
inline constexpr char Enabled[] = "Enabled";
inline constexpr char SecondUnitName[] = "UnitName";
inline constexpr char IsAutoCheckForUpdates[] = "IsAutoCheckForUpdates";

// Graph and bar-graph keys.
inline constexpr char DataIndex[] = "DataIndex";
inline constexpr char GhostBarVisible[] = "GhostBarVisible";
inline constexpr char UEDStringValueX[] = "UEDStringValueX";
inline constexpr char UEDStringValueY[] = "UEDStringValueY";
inline constexpr char XAxisID[] = "XAxisID";
inline constexpr char YAxisID[] = "YAxisID";
inline constexpr char BeginDataIndex[] = "BeginDataIndex";
inline constexpr char PlotAreaID[] = "PlotAreaID";
inline constexpr char AxisID[] = "AxisID";
inline constexpr char ActiveRunInterfaceID[] = "ActiveRunInterfaceID";
inline constexpr char XPixelOffset[] = "XPixelOffset";
inline constexpr char AppliedQC[] = "AppliedQC";
inline constexpr char NewXValue[] = "NewXValue";
inline constexpr char SearchForNext[] = "SearchForNext";
inline constexpr char GetLastIndex[] = "GetLastIndex";
inline constexpr char YAxisLocked[] = "YAxisLocked";
inline constexpr char SmoothingValue[] = "SmoothingValue";
inline constexpr char PointY[] = "PointY";
inline constexpr char AxisBoundsMinimum[] = "AxisBoundsMinimum";
inline constexpr char QCChanged[] = "QCChanged";
inline constexpr char PixelHeight[] = "PixelHeight";
inline constexpr char XAxisLocked[] = "XAxisLocked";
inline constexpr char DeltaValueX[] = "DeltaValueX";
inline constexpr char ScaleToFitData[] = "ScaleToFitData";
inline constexpr char CurrentXValue[] = "CurrentXValue";
inline constexpr char MeasurementChanged[] = "MeasurementChanged";
inline constexpr char PointX[] = "PointX";
inline constexpr char GetSlope[] = "GetSlope";
inline constexpr char StartPointY[] = "StartPointY";
inline constexpr char EndPointX[] = "EndPointX";
inline constexpr char CurveFitType[] = "CurveFitType";
inline constexpr char xMax[] = "xMax";
inline constexpr char YPixelOffset[] = "YPixelOffset";
inline constexpr char PredictionBounds[] = "PredictionBounds";
inline constexpr char HasNextValue[] = "HasNextValue";
inline constexpr char xMin[] = "xMin";
inline constexpr char AxisLocked[] = "AxisLocked";
inline constexpr char PixelWidth[] = "PixelWidth";
inline constexpr char SelectionScopeID[] = "SelectionScopeID";
inline constexpr char StatisticsFlags[] = "StatisticsFlags";
inline constexpr char EnableStatistics[] = "EnableStatistics";
inline constexpr char StepDirection[] = "StepDirection";
inline constexpr char DataInterfaceList[] = "DataInterfaceList";
inline constexpr char DeltaValueY[] = "DeltaValueY";
inline constexpr char UnitChanged[] = "UnitChanged";
inline constexpr char NewXIndex[] = "NewXIndex";
inline constexpr char Initializing[] = "Initializing";
inline constexpr char GetMidPoint[] = "GetMidPoint";
inline constexpr char NewXStr[] = "NewXStr";
inline constexpr char IndependentValue[] = "IndependentValue";
inline constexpr char OriginLocked[] = "OriginLocked";
inline constexpr char DisableInitialScaleToFit[] = "DisableInitialScaleToFit";
inline constexpr char StartPointX[] = "StartPointX";
inline constexpr char yMin[] = "yMin";
inline constexpr char PixelPointCount[] = "PixelPointCount";
inline constexpr char yMax[] = "yMax";
inline constexpr char AxisBoundsMaximum[] = "AxisBoundsMaximum";
inline constexpr char LastPixelPoint[] = "LastPixelPoint";
inline constexpr char EndPointY[] = "EndPointY";
inline constexpr char NormalizeData[] = "NormalizeData";
inline constexpr char LockYIntercept[] = "LockYIntercept";
inline constexpr char RescaleIfOutOfBounds[] = "RescaleIfOutOfBounds";

// Map keys.
inline constexpr char Latitude[] = "Latitude";
inline constexpr char ReadCount[] = "ReadCount";
inline constexpr char LongitudeFormatted[] = "LongitudeFormatted";
inline constexpr char Longitude[] = "Longitude";
inline constexpr char AttachedMeasurementValue[] = "AttachedMeasurementValue";
inline constexpr char LatitudeFormatted[] = "LatitudeFormatted";
inline constexpr char MapBeginDataIndex[] = "BeginDataIndex";
inline constexpr char IsValueEmpty[] = "IsValueEmpty";
inline constexpr char AttachedMeasurementFormatted[] = "AttachedMeasurementFormatted";
inline constexpr char IsConnected[] = "IsConnected";

// Table keys.
inline constexpr char StringValue[] = "StringValue";
inline constexpr char NumColumns[] = "NumColumns";
inline constexpr char TableSelectionScopeID[] = "SelectionScopeID";
inline constexpr char ColumnIndex[] = "ColumnIndex";
inline constexpr char ForceGivenRun[] = "ForceGivenRun";
inline constexpr char NumPoints[] = "NumPoints";
inline constexpr char GetStatistics[] = "GetStatistics";
inline constexpr char NumRows[] = "NumRows";
inline constexpr char KeepOneValue[] = "KeepOneValue";
inline constexpr char RowIndex[] = "RowIndex";
inline constexpr char RecordingMode[] = "RecordingMode";
inline constexpr char SetAsNumber[] = "SetAsNumber";
inline constexpr char TableRunNumber[] = "RunNumber";
inline constexpr char TableDataIndex[] = "DataIndex";
inline constexpr char ColumnID[] = "ColumnID";

// Multi-meter and digits-meter keys.
inline constexpr char MeasurementIDList[] = "MeasurementIDList";
inline constexpr char Initialization[] = "Initialization";
inline constexpr char StatisticType[] = "StatisticType";
inline constexpr char GenericIntValue[] = "GenericIntValue";
inline constexpr char MeterGetStatistics[] = "GetStatistics";
inline constexpr char CurrentStringDataValue[] = "CurrentStringDataValue";
inline constexpr char IncludeUnitName[] = "IncludeUnitName";
inline constexpr char CurrentDataValue[] = "CurrentDataValue";
inline constexpr char StatisticValue[] = "StatisticValue";

// Data-engine request keys, also read and written by the shared measurement and calculation builders and the spectrometry module.
inline constexpr char sourceListIncludesNUEDs[] = "sourceListIncludesNUEDs";
inline constexpr char protectDataFromRunDeletion[] = "protectDataFromRunDeletion";
inline constexpr char sourceListIncludesTUEDs[] = "sourceListIncludesTUEDs";
inline constexpr char sensorData[] = "sensorData";
inline constexpr char stringValue[] = "stringValue";
inline constexpr char RunNameFormat[] = "RunNameFormat";
inline constexpr char runNumber[] = "runNumber";
inline constexpr char clockTime[] = "clockTime";
inline constexpr char sourceListIncludesDisconnected[] = "sourceListIncludesDisconnected";
inline constexpr char calcIsMeasurement[] = "calcIsMeasurement";
inline constexpr char SpecifiedGenericMeasType[] = "SpecifiedGenericMeasType";
inline constexpr char sourceListIncludesTime[] = "sourceListIncludesTime";
inline constexpr char CrossRunStdDevName[] = "CrossRunStdDevName";
inline constexpr char includeDisconnectedSensors[] = "includeDisconnectedSensors";
inline constexpr char calcReqMeasurement[] = "calcReqMeasurement";
inline constexpr char sourceListIncludesConstants[] = "sourceListIncludesConstants";
inline constexpr char sourceListIncludesCalcs[] = "sourceListIncludesCalcs";
inline constexpr char CrossRunAverageName[] = "CrossRunAverageName";
inline constexpr char SetNameFormat[] = "SetNameFormat";
inline constexpr char sourceListIncludesSensors[] = "sourceListIncludesSensors";
inline constexpr char dataIndex[] = "dataIndex";
inline constexpr char sourceListIncludesIndex[] = "sourceListIncludesIndex";
inline constexpr char calcStartIndex[] = "calcStartIndex";
inline constexpr char calcValidity[] = "calcValidity";
inline constexpr char numPreviewPoints[] = "numPreviewPoints";
inline constexpr char TimeMeasurementItem[] = "TimeMeasurementItem";
inline constexpr char autoReferenceSensors[] = "autoReferenceSensors";
inline constexpr char calcEquation[] = "calcEquation";
inline constexpr char isRunTracked[] = "isRunTracked";
inline constexpr char calcIndex[] = "calcIndex";
inline constexpr char calcValue[] = "calcValue";
inline constexpr char calcName[] = "calcName";
inline constexpr char UsePreferredColor[] = "UsePreferredColor";
inline constexpr char PreferredColor[] = "PreferredColor";
inline constexpr char TZOffsetSeconds[] = "TZOffsetSeconds";
inline constexpr char separateQualifier[] = "separateQualifier";
inline constexpr char calcReferenced[] = "calcReferenced";
inline constexpr char getNewSetGetsPriorSetDataBool[] = "getNewSetGetsPriorSetDataBool";
inline constexpr char ExcludedMeasurementTypes[] = "ExcludedMeasurementTypes";
inline constexpr char calcPropertiesID[] = "calcPropertiesID";
inline constexpr char calcUsesSandbox[] = "calcUsesSandbox";
inline constexpr char supportedSensorInterfaceTypes[] = "supportedSensorInterfaceTypes";
inline constexpr char startIndicesMap[] = "startIndicesMap";
inline constexpr char targetIndex[] = "targetIndex";
inline constexpr char measurementProperties[] = "measurementProperties";
inline constexpr char originIndex[] = "originIndex";
inline constexpr char encodeAllData[] = "encodeAllData";
inline constexpr char highestRunNumber[] = "highestRunNumber";
inline constexpr char calcUsesDegrees[] = "calcUsesDegrees";
inline constexpr char measurementName[] = "measurementName";
inline constexpr char RunGroupType[] = "RunGroupType";
inline constexpr char CustomColor[] = "CustomColor";
inline constexpr char selectedState[] = "selectedState";
inline constexpr char unitName[] = "unitName";
inline constexpr char measurementEUIDs[] = "measurementEUIDs";
inline constexpr char unitType[] = "unitType";
inline constexpr char GenericMeasType[] = "GenericMeasType";
inline constexpr char defaultUnitId[] = "defaultUnitId";
inline constexpr char unitFormat[] = "unitFormat";
inline constexpr char genericMeasurementName[] = "genericMeasurementName";
inline constexpr char EngineRunNumber[] = "RunNumber";
inline constexpr char shortMeasName[] = "shortMeasName";
inline constexpr char measurementEUID[] = "measurementEUID";
inline constexpr char enabled[] = "enabled";
inline constexpr char canSetGenericType[] = "canSetGenericType";
inline constexpr char IndependentType[] = "IndependentType";
inline constexpr char measurementDataType[] = "measurementDataType";
inline constexpr char canSetCustomUnits[] = "canSetCustomUnits";
inline constexpr char measurementHasRuns[] = "measurementHasRuns";
inline constexpr char canSetBaseUnit[] = "canSetBaseUnit";
inline constexpr char measurementType[] = "measurementType";
inline constexpr char qualifiedName[] = "qualifiedName";
inline constexpr char IsCalibratable[] = "IsCalibratable";
inline constexpr char symbolMeasName[] = "symbolMeasName";

}  // namespace JsonKeys
