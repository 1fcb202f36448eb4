/*
 * Keeps the search state in statics, two of them handed out by reference for callers to change.
 */
#include "pages/search/search_memory.h"

namespace search {

namespace {
int tab = 0;
}  // namespace

QString& _query()
{
    static QString query;
    return query;
}

qint64& answeredFocus()
{
    static qint64 answered = 0;
    return answered;
}

int rememberedTab() { return tab; }
void setRememberedTab(int value) { tab = value; }

}  // namespace search
