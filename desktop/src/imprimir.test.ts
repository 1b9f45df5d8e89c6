import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { ATRIBUTO_IMPRESION, escaparHtml, EVENTO_IMPRESION_TERMINADA, imprimirDocumento } from './imprimir';

const marco = () => document.querySelector<HTMLIFrameElement>(`iframe[${ATRIBUTO_IMPRESION}]`);

describe('imprimir un documento', () => {
  let imprimir: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    vi.useFakeTimers();
    imprimir = vi.fn();
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.replaceChildren();
  });

  // happy-dom does not load srcdoc frames: the load and the frame's print are played here.
  function cargar() {
    const m = marco()!;
    Object.defineProperty(m.contentWindow!, 'print', { value: imprimir, configurable: true });
    m.dispatchEvent(new Event('load'));
    return m;
  }

  it('pide imprimir a los 150 ms y quita el marco medio segundo después del fin, no antes', async () => {
    const { terminada } = imprimirDocumento('<!doctype html><p>hola</p>');
    expect(marco()?.srcdoc).toBe('<!doctype html><p>hola</p>');
    cargar();
    vi.advanceTimersByTime(149);
    expect(imprimir).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(imprimir).toHaveBeenCalledTimes(1);
    // The dialog may stay open for as long as the operator likes.
    vi.advanceTimersByTime(30_000);
    expect(marco()).not.toBeNull();
    window.dispatchEvent(new Event(EVENTO_IMPRESION_TERMINADA));
    vi.advanceTimersByTime(499);
    expect(marco()).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(marco()).toBeNull();
    await terminada;
  });

  it('un fin anunciado antes de pedir la impresión no cuenta; sin fin, se quita al minuto', () => {
    imprimirDocumento('<p>x</p>');
    window.dispatchEvent(new Event(EVENTO_IMPRESION_TERMINADA));
    vi.advanceTimersByTime(1000);
    expect(marco()).not.toBeNull();
    cargar();
    vi.advanceTimersByTime(58_999);
    expect(marco()).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(marco()).toBeNull();
  });

  it('el afterprint del navegador también cierra', () => {
    imprimirDocumento('<p>x</p>');
    const m = cargar();
    vi.advanceTimersByTime(150);
    m.contentWindow!.dispatchEvent(new Event('afterprint'));
    vi.advanceTimersByTime(500);
    expect(marco()).toBeNull();
  });

  it('escapa los cinco caracteres de HTML', () => {
    expect(escaparHtml(`<b>"Tom" & 'Jerry'</b>`)).toBe('&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;');
  });
});
