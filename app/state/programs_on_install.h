#pragma once

// What installing a package does to the user's permission to let the plug-in
// start programs.
enum class ProgramsOnInstall {
    // Off, as for a new plug-in: the user has not allowed it, no plug-in of
    // the id runs or is switched off, or the package asks for no program.
    // An earlier permission is dropped.
    notAllowed,
    // Allowed, and the package asks for no program the installed one did
    // not: the permission carries over.
    kept,
    // Allowed, but the package asks for more: the install turns the switch
    // off until the user allows it again.
    withdrawn,
};
