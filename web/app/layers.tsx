// The components drawn after `main`, in this fixed order: DetailLayer,
// AddEditLayer, PayStatementLayers, EditCardLayer, SettingsLayer, ImportLayer,
// WizardLayer, TourLayer, SharingSheet, QuickSheet, WizardAutoOpener and
// UpdateCard. Each layer draws nothing unless the open layer has its type, so
// one list serves them all; a layer component joins the list at its place.

import type { FunctionComponent } from 'preact';
import { QuickSheet } from '../forms/quick/quick-sheet';
import { DetailLayer } from '../screens/detail/detail-layer';
import { PayStatementLayers } from '../screens/statement/pay-statement-layers';
import { SharingSheet } from '../setup/sharing/sharing-sheet';
import { UpdateCard } from './update-card';

export const LAYER_HOSTS: readonly FunctionComponent[] = [DetailLayer, PayStatementLayers, SharingSheet, QuickSheet, UpdateCard];
