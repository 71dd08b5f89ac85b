#pragma once

#include <QtCore/QUuid>

#include <array>
#include <cstddef>

// The new ids of one line graph of an imported stand-alone experiment, all
// null until the graph import sets them: its view model, plot and axes and
// the measurements the axes show. The module state names them and the
// rewritten workbook document declares the view model with its y axes.
struct ImportedGraphIds {
    enum Entry : std::size_t {
        ViewModel,
        Plot,
        XAxis,
        XAxisMeasurement,
        LeftAxis,
        LeftAxisMeasurement,
        RightAxis,
        RightAxisMeasurement,
    };

    QUuid& operator[](Entry entry) { return ids[entry]; }
    const QUuid& operator[](Entry entry) const { return ids[entry]; }

    std::array<QUuid, 8> ids;
};
