/*
 * Builds the page for a missing source from a back button and a notice.
 */
#include "pages/remote/missing_source.h"

#include "pages/common/notice.h"
#include "pages/common/source_helpers.h"
#include "state/app_state.h"
#include "ui/buttons.h"

namespace remote {

namespace {

BackBtn* missingSourceBack(AppState& app)
{
    return new BackBtn([&app] { app.back(); });
}

}  // namespace

// Delegates so that both widgets exist before the Scroll base is constructed and their pointers
// can also be kept as members.
MissingSource::MissingSource(AppState& app, const QString& sourceId, QWidget* parent)
    : MissingSource(app, missingSourceBack(app), _missing(sourceId), parent)
{}

MissingSource::MissingSource(AppState&, BackBtn* back, Notice* notice, QWidget* parent)
    : Scroll({back, notice}, parent), back_(back), notice_(notice)
{}

}  // namespace remote
