// The window's "Ausführen" path; filled in once the window lands.
