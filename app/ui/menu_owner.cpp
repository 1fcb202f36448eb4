/*
 * Creates the one notifier on first use and never deletes it.
 */
#include "ui/menu_owner.h"

namespace menu {

OwnerNotifier& menuOwner()
{
    static auto* owner = new OwnerNotifier;
    return *owner;
}

}  // namespace menu
