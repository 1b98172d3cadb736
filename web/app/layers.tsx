// The components drawn after `main`, in this fixed order: DetailLayer,
// AddEditLayer, PayStatementLayers, EditCardLayer, SettingsLayer, ImportLayer,
// WizardLayer, TourLayer, SharingSheet, QuickSheet, WizardAutoOpener and
// UpdateCard. Each layer draws nothing unless the open layer has its type, so
// one list serves them all; a layer component joins the list at its place.

import type { FunctionComponent } from 'preact';
import { UpdateCard } from './update-card';

export const LAYER_HOSTS: readonly FunctionComponent[] = [UpdateCard];
