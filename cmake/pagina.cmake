# The embedded page: built from desktop/ and compiled into the window shell.
set(VANTEL_RECURSOS_PAGINA "")
