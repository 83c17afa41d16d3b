// The source of the plug-in whose arguments are checked.
