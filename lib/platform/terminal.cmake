# Terminal services: console.h, video.h, mouse.h.  (Sources are listed here as they land.)
