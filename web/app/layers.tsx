// The components drawn after `main`, in this fixed order: DetailLayer,
// AddEditLayer, PayStatementLayers, EditCardLayer, SettingsLayer, ImportLayer,
// WizardLayer, TourLayer, SharingSheet, QuickSheet, WizardAutoOpener and
// UpdateCard. Each layer draws nothing unless the open layer has its type, so
// one list serves them all; a layer component joins the list at its place.
//
// The layers are chunks of their own, fetched the first time one of their
// types is opened (or ahead of that, once Today is drawn). A loaded layer
// stays drawn, so what it keeps between openings is kept as before.

import type { FunctionComponent } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { useAppNavigation } from '../state/app-context';
import type { Layer } from '../state/layer';
import { WizardAutoOpener } from '../setup/wizard/wizard-auto-opener';
import { memo } from '../ui/memo';
import { LazyView, lazyPart, type LazyPart } from './lazy-part';
import { UpdateCard } from './update-card';

interface LazyLayer {
  host: FunctionComponent;
  part: LazyPart<object>;
}

function lazyLayer(types: readonly Layer['type'][], fetchChunk: () => Promise<FunctionComponent>): LazyLayer {
  const part = lazyPart<object>(fetchChunk);
  function Host() {
    const { katman } = useAppNavigation();
    // Drawn as soon as its chunk is in, loaded ahead too (it draws nothing
    // until opened): what a layer does ahead of its first opening starts then.
    const [, setLoaded] = useState(false);
    useEffect(() => (part.loaded() ? undefined : part.whenLoaded(() => setLoaded(true))), []);
    if (!part.loaded() && !(katman && types.includes(katman.type))) return null;
    return <LazyView part={part} props={{}} place="layer" />;
  }
  return { host: Host, part };
}

const addEditLayers = () => import('../forms/cards/add-edit-layer');

const LAZY_LAYERS: readonly LazyLayer[] = [
  lazyLayer(['detail'], () => import('../screens/detail/detail-layer').then((m) => m.DetailLayer)),
  lazyLayer(['add', 'add-form', 'edit'], () => addEditLayers().then((m) => m.AddEditLayer)),
  lazyLayer(['pay', 'statement'], () =>
    import('../screens/statement/pay-statement-layers').then((m) => m.PayStatementLayers),
  ),
  lazyLayer(['edit-card'], () => addEditLayers().then((m) => m.EditCardLayer)),
  lazyLayer(['settings'], () => import('../setup/settings/settings-sheet').then((m) => m.SettingsLayer)),
  lazyLayer(['import'], () => import('../import/import-layer').then((m) => m.ImportLayer)),
  lazyLayer(['sihirbaz'], () => import('../setup/wizard/wizard-layer').then((m) => m.WizardLayer)),
  lazyLayer(['tur'], () => import('../setup/tour/tour-layer').then((m) => m.TourLayer)),
  lazyLayer(['paylasim'], () => import('../setup/sharing/sharing-sheet').then((m) => m.SharingSheet)),
  lazyLayer(['hizli'], () => import('../forms/quick/quick-sheet').then((m) => m.QuickSheet)),
];

// They take no props: each is drawn again only when a context it reads changes,
// not whenever the window is.
export const LAYER_HOSTS: readonly FunctionComponent[] = [
  ...LAZY_LAYERS.map((layer) => layer.host),
  WizardAutoOpener,
  UpdateCard,
].map((host) => memo(host));

export const LAYER_PARTS: readonly LazyPart<object>[] = LAZY_LAYERS.map((layer) => layer.part);
