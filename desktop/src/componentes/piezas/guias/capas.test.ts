import { describe, expect, it } from 'vitest';

import { capaDeFabricante, capaEstable, marcoDeModelo } from './capas.ts';
import { leyendaDelTelefono } from './index.ts';

describe('capa de un fabricante', () => {
  it.each([
    ['samsung', null, 'oneui7'],
    ['SAMSUNG', '14', 'oneui6'],
    ['samsung', '13', 'oneui6'],
    ['samsung', '8.1.0', 'oneui6'],
    ['samsung', '15', 'oneui7'],
    ['samsung', '16', 'oneui7'],
    ['samsung', '', 'oneui7'],
    ['samsung', 'desconocida', 'oneui7'],
    ['Xiaomi', null, 'hyperos'],
    ['Redmi', null, 'hyperos'],
    ['POCO', null, 'hyperos'],
    ['motorola', null, 'myux'],
    ['Lenovo', null, 'myux'],
    ['TECNO', null, 'hios'],
    ['INFINIX MOBILITY LIMITED', null, 'hios'],
    ['itel', null, 'hios'],
    ['Transsion', null, 'hios'],
    ['HUAWEI', null, 'emui'],
    ['HONOR', null, 'magicos'],
    ['Alcatel', null, 'alcatel'],
    ['TCL', null, 'alcatel'],
    ['ZTE', null, 'myos'],
    ['nubia', null, 'myos'],
    ['BLU', null, 'blu'],
    ['Nokia', null, 'nokia'],
    ['HMD Global', null, 'nokia'],
    ['Google', null, 'android'],
    ['OnePlus', null, 'android'],
    ['', null, 'android'],
    [null, null, 'android'],
  ])('%s (Android %s) → %s', (fabricante, version, capa) => {
    expect(capaDeFabricante(fabricante, version)).toBe(capa);
  });

  it('una guía de Samsung empezada sin versión no cambia de capa cuando la versión aparece', () => {
    const alEmpezar = capaDeFabricante('samsung');
    expect(alEmpezar).toBe('oneui7');
    expect(capaEstable(alEmpezar, 'samsung', '14')).toBe('oneui7');
    expect(capaEstable('oneui6', 'samsung', '15')).toBe('oneui6');
    // Without a guide under way, or when the maker itself changes, the rule decides.
    expect(capaEstable(null, 'samsung', '14')).toBe('oneui6');
    expect(capaEstable('android', 'samsung', '14')).toBe('oneui6');
    expect(capaEstable('oneui7', 'motorola', '14')).toBe('myux');
  });
});

describe('marco de un fabricante y modelo', () => {
  it.each([
    ['Google', 'Pixel 9', 'pixel'],
    ['Google', 'sdk_gphone64_x86_64', 'pixel'],
    ['unknown', 'Pixel 7a', 'pixel'],
    ['samsung', 'SM-S921B', 'samsung-galaxy-s'],
    ['samsung', 'Galaxy S23', 'samsung-galaxy-s'],
    ['samsung', 'SM-A055F', 'samsung-galaxy-a-entrada'],
    ['samsung', 'SM-A155M', 'samsung-galaxy-a-baja'],
    ['samsung', 'SM-A256E', 'samsung-galaxy-a-baja'],
    ['samsung', 'SM-A356E', 'samsung-galaxy-a-alta'],
    ['samsung', 'SM-A556B', 'samsung-galaxy-a-alta'],
    ['samsung', 'Galaxy A15', 'samsung-galaxy-a-baja'],
    ['samsung', 'Galaxy A05s', 'samsung-galaxy-a-entrada'],
    ['samsung', 'SM-M146B', 'samsung-galaxy-a-baja'],
    ['samsung', 'SM-M045F', 'samsung-galaxy-a-baja'],
    ['samsung', 'SM-M346B', 'samsung-galaxy-m'],
    ['samsung', 'Galaxy M54', 'samsung-galaxy-m'],
    ['samsung', 'Galaxy M 34', 'samsung-galaxy-m'],
    ['samsung', 'SM-F731B', 'samsung-galaxy-a-alta'],
    ['samsung', '', 'samsung-galaxy-a-alta'],
    // "sm-s" only counts at a word's start.
    ['samsung', 'XSM-S9', 'samsung-galaxy-a-alta'],
    ['Xiaomi', 'Redmi 13C', 'xiaomi-redmi-c'],
    ['Xiaomi', 'Redmi 9C NFC', 'xiaomi-redmi-c'],
    ['Redmi', 'Redmi A3', 'xiaomi-redmi-c'],
    ['Xiaomi', 'Redmi A3x', 'xiaomi-redmi-note'],
    ['Xiaomi', 'Redmi Note 13', 'xiaomi-redmi-note'],
    ['Xiaomi', 'Redmi 13', 'xiaomi-redmi-note'],
    ['Xiaomi', 'Redmi 13CX', 'xiaomi-redmi-note'],
    ['POCO', 'POCO X6', 'xiaomi-redmi-note'],
    ['motorola', 'moto g24', 'generico-gota'],
    ['motorola', 'moto g 24', 'generico-gota'],
    ['motorola', 'moto g04s', 'generico-gota'],
    ['motorola', 'moto g29', 'generico-gota'],
    ['motorola', 'moto g30', 'motorola'],
    ['motorola', 'moto g54 5G', 'motorola'],
    ['motorola', 'moto e13', 'generico-gota'],
    ['motorola', 'moto e', 'generico-gota'],
    ['motorola', 'motorola edge 40', 'motorola'],
    ['motorola', 'moto edge 30', 'motorola'],
    ['motorola', 'moto g stylus', 'motorola'],
    ['Lenovo', 'moto g24', 'generico-gota'],
    ['TECNO', 'TECNO SPARK 20', 'transsion'],
    ['INFINIX', 'Infinix HOT 40i', 'transsion'],
    ['itel', 'itel A70', 'transsion'],
    ['Alcatel', '5033E', 'generico-gota'],
    ['TCL', 'TCL 40 SE', 'generico-gota'],
    ['HUAWEI', 'nova 11i', 'generico-agujero'],
    ['HONOR', 'X8b', 'generico-agujero'],
    ['BLU', 'G53', 'generico-gota'],
    ['HMD Global', 'Nokia G21', 'generico-agujero'],
    ['ZTE', 'Blade A54', 'generico-agujero'],
    ['', '', 'generico-agujero'],
    [null, null, 'generico-agujero'],
  ])('%s %s → %s', (fabricante, modelo, marco) => {
    expect(marcoDeModelo(fabricante, modelo)).toBe(marco);
  });
});

describe('los teléfonos que tiene que reconocer', () => {
  it.each([
    ['motorola', 'moto g24', null, 'myux', 'generico-gota'],
    ['samsung', 'SM-A155M', '14', 'oneui6', 'samsung-galaxy-a-baja'],
    ['samsung', 'SM-A155M', '15', 'oneui7', 'samsung-galaxy-a-baja'],
    ['Xiaomi', 'Redmi 13C', '14', 'hyperos', 'xiaomi-redmi-c'],
    ['Fairphone', 'FP5', '14', 'android', 'generico-agujero'],
  ])('%s %s', (fabricante, modelo, version, capa, marco) => {
    expect(capaDeFabricante(fabricante, version)).toBe(capa);
    expect(marcoDeModelo(fabricante, modelo)).toBe(marco);
  });
});

describe('la leyenda bajo el teléfono de la guía', () => {
  it.each([
    ['Xiaomi', 'Redmi 13C', 'Redmi 13C'],
    ['TECNO', 'TECNO SPARK 20', 'TECNO SPARK 20'],
    ['motorola', '  ', 'motorola'],
    [null, null, 'Teléfono nuevo'],
  ])('%s %s: «%s»', (fabricante, modelo, leyenda) => {
    expect(leyendaDelTelefono(fabricante, modelo)).toBe(leyenda);
  });
});
