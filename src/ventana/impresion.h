// Printing the page's documents. The page puts a stand-alone document in a hidden frame
// (`iframe[data-vantel-impresion]`) and asks the window to print it; the operator prints it, or
// saves a PDF, from the GTK print dialog. When the print operation is over (printed, saved,
// failed or cancelled) the page is told with the window event `vantel-impresion-terminada`, so
// it lets go of the frame only then.
//
// For tests, `VANTEL_IMPRESION_PDF=<file>` prints the document straight into that PDF, without
// a dialog.
#pragma once
#include <webkit2/webkit2.h>

namespace vantel::ventana {

// Prints the newest printing frame's document of the page in `vista`.
void imprimir_la_pagina(WebKitWebView* vista);

// A print() of the page's scripts takes the same road.
void atender_impresiones(WebKitWebView* vista);

}  // namespace vantel::ventana
