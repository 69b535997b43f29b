# File services: dos_file.h.  (Sources are listed here as they land.)
