import { afterEach, describe, expect, it, vi } from 'vitest';

import { escaparHtml, imprimirDocumento } from './imprimir';

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('impresión', () => {
  it('escapa todo lo que puede cambiar el documento', () => {
    expect(escaparHtml(`<img src=x onerror="a('b')">&`)).toBe('&lt;img src=x onerror=&quot;a(&#39;b&#39;)&quot;&gt;&amp;');
    expect(escaparHtml(null)).toBe('');
  });

  it('imprime desde un marco invisible a los 150 ms y lo quita medio segundo después de imprimir', () => {
    vi.useFakeTimers();
    const marco = imprimirDocumento('<!doctype html><title>x</title><p>hola</p>');
    expect(marco.isConnected).toBe(true);
    expect(marco.srcdoc).toContain('<p>hola</p>');
    const print = vi.fn();
    const focus = vi.fn();
    const oyentes: Record<string, () => void> = {};
    Object.defineProperty(marco, 'contentWindow', {
      value: { print, focus, addEventListener: (n: string, f: () => void) => (oyentes[n] = f) },
    });
    marco.dispatchEvent(new Event('load'));
    vi.advanceTimersByTime(149);
    expect(print).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(print).toHaveBeenCalledOnce();
    oyentes.afterprint();
    vi.advanceTimersByTime(499);
    expect(marco.isConnected).toBe(true);
    vi.advanceTimersByTime(1);
    expect(marco.isConnected).toBe(false);
  });

  it('si nunca termina de imprimir, el marco se va al minuto', () => {
    vi.useFakeTimers();
    const marco = imprimirDocumento('<p>x</p>');
    vi.advanceTimersByTime(60_000);
    expect(marco.isConnected).toBe(false);
  });
});
