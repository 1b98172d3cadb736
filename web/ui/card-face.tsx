// A drawn payment card: the bank's gradient, a chip, the last four digits and
// the network's mark. Every size inside is a share of the face's own width, so
// one drawing serves the small deck cards and the large previews alike.

import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { cardNetworks } from '../engine';
import { cardBackground } from './css-values';
import { cardInk } from './text-color';

const KNOWN_NETWORKS: ReadonlySet<string> = new Set(cardNetworks.map((n) => n.id));

let chips = 0;

export function CardChip() {
  // One gradient id per chip on the whole page (a counter, so that faces in
  // separate render roots differ too): with a shared id every chip paints with
  // the first definition, and none is painted once that first face is hidden.
  const [gradientId] = useState(() => `ky-cip-g-${++chips}`);
  return (
    <svg class="ky-cip" viewBox="0 0 50 38" aria-hidden="true">
      <defs>
        <linearGradient id={gradientId} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stop-color="#f6e2a4" />
          <stop offset="0.45" stop-color="#d9b25c" />
          <stop offset="1" stop-color="#a87d2c" />
        </linearGradient>
      </defs>
      <rect x="0.5" y="0.5" width="49" height="37" rx="7" fill={`url(#${gradientId})`} stroke="rgba(90,60,10,.45)" />
      <path
        d="M17 0.5v12M33 0.5v12M17 25.5v12M33 25.5v12M0.5 13h16.5M33 13h16.5M0.5 25h16.5M33 25h16.5M17 13h16v12H17z"
        fill="none"
        stroke="rgba(90,60,10,.5)"
        stroke-width="1.2"
      />
    </svg>
  );
}

export function ContactlessMark() {
  return (
    <svg
      class="ky-temassiz"
      viewBox="0 0 24 24"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      stroke-width="1.8"
      stroke-linecap="round"
    >
      <path d="M7.5 8.5a5 5 0 0 1 0 7M11 6a9 9 0 0 1 0 12M14.5 3.5a12.5 12.5 0 0 1 0 17" />
    </svg>
  );
}

const NETWORK_TEXT: Readonly<Record<string, string>> = Object.freeze({ visa: 'VISA', troy: 'troy' });

export function NetworkMark({ network }: { network: string | null | undefined }) {
  if (!network) return null;
  if (network === 'mastercard') {
    return (
      <span class="ky-ag" role="img" aria-label="Mastercard">
        <svg viewBox="0 0 33 20" aria-hidden="true">
          <circle cx="10" cy="10" r="10" fill="#eb001b" />
          <circle cx="23" cy="10" r="10" fill="#f79e1b" opacity="0.9" />
        </svg>
      </span>
    );
  }
  const text = Object.hasOwn(NETWORK_TEXT, network) ? NETWORK_TEXT[network]! : 'AMEX';
  // The network's id names a class only when it is one of ours: a stored
  // value such as "modal-backdrop" would otherwise borrow that class's looks.
  const known = KNOWN_NETWORKS.has(network);
  return (
    <span class={known ? `ky-ag ${network}` : 'ky-ag'}>
      {text}
    </span>
  );
}

export interface CardFaceProps {
  gradient?: string | null | undefined;
  bank?: string | null | undefined;
  program?: string | null | undefined;
  name?: string | null | undefined;
  owner?: string | null | undefined;
  last4?: string | null | undefined;
  network?: string | null | undefined;
  inactive?: boolean | undefined;
  /** Shown in place of the contactless mark. */
  badge?: ComponentChildren;
}

export function CardFace({ gradient, bank, program, name, owner, last4, network, inactive, badge }: CardFaceProps) {
  return (
    <div class={inactive ? 'ky pasif' : 'ky'}>
      <div class={cardInk(gradient) === 'dark' ? 'ky-face koyu' : 'ky-face'} style={{ background: cardBackground(gradient) }}>
        <div class="ky-top">
          <span class="ky-bank">
            <b title={bank ?? undefined}>{bank}</b>
            {program && <i title={program}>{program}</i>}
          </span>
          {badge ?? <ContactlessMark />}
        </div>
        <CardChip />
        <div class="ky-no num">{`•••• •••• •••• ${last4 || '••••'}`}</div>
        <div class="ky-bottom">
          <span class="ky-name">
            <b title={name ?? undefined}>{name}</b>
            {owner && <i title={owner}>{owner}</i>}
          </span>
          <NetworkMark network={network} />
        </div>
        {inactive && <span class="ky-pasif">Pasif</span>}
      </div>
    </div>
  );
}
