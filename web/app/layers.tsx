// The components drawn after `main`, in this fixed order: DetailLayer,
// AddEditLayer, PayStatementLayers, EditCardLayer, SettingsLayer, ImportLayer,
// WizardLayer, TourLayer, SharingSheet, QuickSheet, WizardAutoOpener and
// UpdateCard. Each layer draws nothing unless the open layer has its type, so
// one list serves them all; a layer component joins the list at its place.

import type { FunctionComponent } from 'preact';
import { AddEditLayer, EditCardLayer } from '../forms/cards/add-edit-layer';
import { QuickSheet } from '../forms/quick/quick-sheet';
import { ImportLayer } from '../import/import-layer';
import { DetailLayer } from '../screens/detail/detail-layer';
import { PayStatementLayers } from '../screens/statement/pay-statement-layers';
import { SettingsLayer } from '../setup/settings/settings-sheet';
import { SharingSheet } from '../setup/sharing/sharing-sheet';
import { UpdateCard } from './update-card';

export const LAYER_HOSTS: readonly FunctionComponent[] = [
  DetailLayer,
  AddEditLayer,
  PayStatementLayers,
  EditCardLayer,
  SettingsLayer,
  ImportLayer,
  SharingSheet,
  QuickSheet,
  UpdateCard,
];
