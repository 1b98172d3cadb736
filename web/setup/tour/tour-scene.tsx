// The drawing beside each page of the tour: plain page elements with example
// cards and amounts. The names and figures are drawings, not the user's data.

import type { JSX } from 'preact';
import { CardFace } from '../../ui/card-face';
import { Icon } from '../../ui/icon';
import { TOUR_GRADIENTS } from './tour-pages';

const HOLDER = 'Deniz Aydın';

function Welcome() {
  return (
    <div class="tr-g tr-hos">
      <div class="tr-kart k1">
        <CardFace gradient={TOUR_GRADIENTS.red} bank="Kırmızı Banka" name={HOLDER} last4="4821" network="mastercard" />
      </div>
      <div class="tr-kart k2">
        <CardFace gradient={TOUR_GRADIENTS.blue} bank="Mavi Bank" name={HOLDER} last4="1907" network="visa" />
      </div>
      <span class="tr-rozet">
        <Icon name="calendar" size={16} /> 16 Kas · ₺12.450
      </span>
    </div>
  );
}

const ADD_TILES = [
  { icon: 'card', renk: 'mavi', text: 'Kredi kartı' },
  { icon: 'bank', renk: 'mor', text: 'Kredi' },
  { icon: 'receipt', renk: 'yesil', text: 'Fatura' },
  { icon: 'repeat', renk: 'turuncu', text: 'Kira, aidat' },
] as const;

function Add() {
  return (
    <div class="tr-g tr-ekle">
      {ADD_TILES.map((tile) => (
        <div key={tile.icon} class="tr-karo">
          <i class={`tr-karo-ikon ${tile.renk}`}>
            <Icon name={tile.icon} size={22} />
          </i>
          {tile.text}
        </div>
      ))}
    </div>
  );
}

function Statement() {
  return (
    <div class="tr-g tr-form">
      <div class="tr-form-bas">
        <i class="tr-mini-kart" style={{ background: TOUR_GRADIENTS.blue }} /> Mavi Bank · Kasım ekstresi
      </div>
      {[
        ['Dönem borcu', '₺12.450,00'],
        ['Asgari ödeme', '₺4.980,00'],
        ['Son ödeme', '16 Kasım'],
      ].map(([label, value]) => (
        <div key={label} class="tr-form-satir">
          <span>{label}</span>
          <b>{value}</b>
        </div>
      ))}
      <div class="tr-dugme">Kaydet</div>
    </div>
  );
}

function Payment() {
  return (
    <div class="tr-g tr-liste">
      {[
        ['Mavi Bank kartı', '₺12.450', true],
        ['Elektrik', '≈ ₺1.730', false],
        ['Taşıt kredisi', '₺8.900', false],
      ].map(([label, amount, done]) => (
        <div key={String(label)} class={done ? 'tr-satir ok' : 'tr-satir'}>
          <i class="tr-onay">{done ? '✓' : ''}</i>
          <span>{label}</span>
          <b>{amount}</b>
        </div>
      ))}
      <div class="tr-bildirim">Ödendi · kalan borç güncellendi</div>
    </div>
  );
}

const WEEK = ['Pzt', 'Sal', 'Çar', 'Per', 'Cum', 'Cmt', 'Paz'];
const BUSY_DAYS = new Set([19, 21]);

function Today() {
  return (
    <div class="tr-g tr-blok">
      <div class="tr-seg">
        <span>Bugün</span>
        <span class="on">Bu hafta</span>
        <span>Bu ay</span>
      </div>
      <small>Bu hafta ödenecek</small>
      <b class="tr-buyuk">₺8.420</b>
      <div class="tr-gunler">
        {WEEK.map((day, k) => (
          <span key={day} class={BUSY_DAYS.has(17 + k) ? 'dolu' : undefined}>
            {day}
            <b>{17 + k}</b>
          </span>
        ))}
      </div>
    </div>
  );
}

const DOTTED_DAYS = new Set([3, 9, 16, 21, 28]);
const CHOSEN_DAY = 16;
/** November 2026 begins on a Sunday: six empty cells before the 1st in a week from Monday. */
const LEADING_BLANKS = 6;

function Calendar() {
  const cells: JSX.Element[] = [];
  for (let k = 0; k < 42; k++) {
    const day = k - LEADING_BLANKS + 1;
    if (day < 1 || day > 30) {
      cells.push(<span key={k} class="bos" />);
      continue;
    }
    cells.push(
      <span key={k} class={day === CHOSEN_DAY ? 'sec' : undefined}>
        {day}
        {DOTTED_DAYS.has(day) && <i />}
      </span>,
    );
  }
  return (
    <div class="tr-g tr-takvim">
      <div class="tr-takvim-bas">Kasım 2026</div>
      <div class="tr-izgara">{cells}</div>
    </div>
  );
}

function DueFinder() {
  return (
    <div class="tr-g tr-vade">
      {(
        [
          ['Mavi Bank', 'blue', '45 gün'],
          ['Yeşil Kart', 'green', '38 gün'],
          ['Kırmızı Banka', 'red', '21 gün'],
        ] as const
      ).map(([name, renk, days], k) => (
        <div key={name} class={k === 0 ? 'tr-vade-satir en' : 'tr-vade-satir'}>
          <i class="tr-mini-kart" style={{ background: TOUR_GRADIENTS[renk] }} />
          <span>{name}</span>
          <b>{days}</b>
        </div>
      ))}
    </div>
  );
}

const BARS = [42, 55, 38, 90, 60, 48, 52, 44, 70, 40, 46, 50];
const HEAVY_BAR = 3;

function Chart() {
  return (
    <div class="tr-g tr-grafik">
      <div class="tr-cubuklar">
        {BARS.map((height, k) => (
          <i key={k} class={k === HEAVY_BAR ? 'yogun' : undefined} style={{ height: `${height}%` }} />
        ))}
      </div>
      <span class="tr-etiket">Şubat yoğun · ₺31.200</span>
    </div>
  );
}

function Privacy() {
  return (
    <div class="tr-g tr-guven">
      <div class="tr-kalkan">
        <Icon name="shield" size={56} />
      </div>
      <b>Şifreli · bu cihazda</b>
      <small>Hesap yok, kart numarası yok</small>
    </div>
  );
}

const SCENES: Readonly<Record<string, () => JSX.Element>> = {
  hos: Welcome,
  ekle: Add,
  ekstre: Statement,
  odeme: Payment,
  bugun: Today,
  takvim: Calendar,
  vade: DueFinder,
  analiz: Chart,
  guven: Privacy,
};

export function TourScene({ id }: { id: string }) {
  const Scene = Object.hasOwn(SCENES, id) ? SCENES[id] : undefined;
  return Scene ? <Scene /> : null;
}
