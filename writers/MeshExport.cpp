#include "writers/MeshExport.h"

#include "writers/DrawPicture.h"
#include "writers/ObjWriter.h"
#include "writers/StlWriter.h"
#include "writers/ThreeMfWriter.h"

#include <cmath>
#include <cstdio>

namespace {

void replayMoves(tpumoliste& liste, const PictureSettings& picture, MoveObserver& observer)
{
    drawPicture(liste, picture, RedrawObservers { nullptr, &observer });
}

// Surface samples a model may hold about; beyond it the surface is sampled more coarsely so
// that memory stays bounded.
constexpr double kMaxSurfaceSamples = 4e6;

// The sampling step: fine enough for the tube's round shape, coarser only when the path is so
// long that the fine step would need too many samples round its surface.
double voxelFor(const ModelLayout& layout, double radius)
{
    const double fine = fineVoxel(radius);
    const double surface = layout.length * 2 * 3.14159 * radius + 4 * 3.14159 * radius * radius;
    const double coarse = std::sqrt(surface / kMaxSurfaceSamples);
    return std::max(fine, coarse);
}

std::string millimetres(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

std::vector<TColor> writeObjPath(tpumoliste& liste, const PictureSettings& picture,
                                 std::ostream& out, std::string_view materialFile)
{
    ObjWriter writer(out, materialFile);
    replayMoves(liste, picture, writer);
    return writer.colours();
}

std::uint64_t PrintModel::triangleCount() const
{
    std::uint64_t count = 0;
    for (const SolidPart& part : parts) {
        count += part.triangles.size();
    }
    return count;
}

bool hasPrintableLine(tpumoliste& liste, const PictureSettings& picture)
{
    PrintStrokes strokes;
    replayMoves(liste, picture, strokes);
    for (const PrintStroke& s : strokes.strokes()) {
        if (s.count >= 2) {
            return true;
        }
    }
    return false;
}

PrintModel buildPrintModel(tpumoliste& liste, const PictureSettings& picture,
                           const TubeSettings& tubes, bool byColour)
{
    PrintModel model;
    PrintStrokes strokes;
    replayMoves(liste, picture, strokes);
    model.leftOut = strokes.leftOut();
    for (const PrintStroke& s : strokes.strokes()) {
        if (s.count >= 2) {
            model.empty = false;
        }
    }
    if (model.empty) {
        return model;
    }
    model.layout = layOut(strokes.points(), strokes.strokes(), tubes);
    SolidShape shape;
    shape.radius = tubes.tube / 2;
    shape.cut = tubes.tube * tubes.cut;
    shape.voxel = voxelFor(model.layout, shape.radius);
    model.voxel = shape.voxel;
    model.parts = buildSolid(strokes.points(), strokes.strokes(), model.layout, shape, byColour);
    return model;
}

std::string describePrintModel(const PrintModel& model, const TubeSettings& tubes)
{
    const ModelLayout& l = model.layout;
    std::string text = "model " + millimetres(l.size[0]) + " x " + millimetres(l.size[1]) + " x "
        + millimetres(l.size[2]) + " mm";
    char scale[64];
    std::snprintf(scale, sizeof scale, "%.4g mm per unit", l.scale);
    if (l.scaledToFit) {
        text += ", scaled down to " + std::string(scale) + " to fit the "
            + millimetres(tubes.bed[0]) + " x " + millimetres(tubes.bed[1]) + " x "
            + millimetres(tubes.bed[2]) + " mm bed";
    } else {
        text += ", " + std::string(scale);
    }
    if (l.turnDegrees > 0) {
        text += ", turned " + millimetres(l.turnDegrees) + " degrees to lie "
            + (l.planar ? "flat" : "low");
    }
    if (!l.fits) {
        text += "; larger than the bed";
    }
    if (model.voxel > fineVoxel(tubes.tube / 2) * 1.0001) {
        text += "; surface sampled coarsely (" + millimetres(model.voxel * 100)
            + "/100 mm) for its size";
    }
    return text;
}

void writeStlModel(std::ostream& out, const PrintModel& model)
{
    writeStlHeader(out, static_cast<std::uint32_t>(model.triangleCount()));
    for (const SolidPart& part : model.parts) {
        writeStlTriangles(out, part.vertices, part.triangles);
    }
}

void write3mfModel(std::ostream& out, const PrintModel& model)
{
    write3mf(out, model.parts);
}
