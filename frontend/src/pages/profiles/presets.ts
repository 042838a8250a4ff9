// The three fixed setup presets and the card's own texts.
import type { LangCode } from '../../i18n';
import type { TweakDescriptor } from '../../shell/types';

export type PresetId = 'gaming' | 'study' | 'work';

export interface SetupPreset {
  id: PresetId;
  tweaks: readonly { id: string; selected: boolean }[];
}

export const setupPresets: readonly SetupPreset[] = [
  {
    id: 'gaming',
    tweaks: [
      { id: 'disable_game_dvr', selected: true },
      { id: 'reduce_input_lag', selected: true },
      { id: 'disable_sticky_keys_prompt', selected: false },
    ],
  },
  {
    id: 'study',
    tweaks: [
      { id: 'disable_start_suggestions', selected: true },
      { id: 'disable_feedback_requests', selected: true },
      { id: 'hide_taskbar_widgets', selected: true },
      { id: 'disable_tailored_experiences', selected: false },
    ],
  },
  {
    id: 'work',
    tweaks: [
      { id: 'show_file_extensions', selected: true },
      { id: 'disable_startup_delay', selected: true },
      { id: 'menu_show_delay', selected: true },
      { id: 'show_hidden_files', selected: false },
    ],
  },
];

/** Each preset's default selection, in table order. */
export function defaultSelections(): Record<PresetId, string[]> {
  const out = {} as Record<PresetId, string[]>;
  for (const preset of setupPresets) {
    out[preset.id] = preset.tweaks.filter((entry) => entry.selected).map((entry) => entry.id);
  }
  return out;
}

export interface PresetAvailability {
  available: TweakDescriptor[];
  missing: string[];
  pending: TweakDescriptor[];
}

export function presetAvailability(
  preset: SetupPreset,
  tweaks: readonly TweakDescriptor[],
  selection: readonly string[],
): PresetAvailability {
  const byId = new Map(tweaks.map((tweak) => [tweak.id, tweak]));
  const available: TweakDescriptor[] = [];
  const missing: string[] = [];
  for (const entry of preset.tweaks) {
    const tweak = byId.get(entry.id);
    if (tweak) available.push(tweak);
    else missing.push(entry.id);
  }
  const pending = available.filter((tweak) => selection.includes(tweak.id) && !tweak.applied);
  return { available, missing, pending };
}

const englishPresetTexts = {
  heading: 'Start with your day',
  intro: 'Choose a setup, adjust the selection, then apply it in one click.',
  gaming: 'Gaming',
  study: 'Study',
  work: 'Work',
  gamingBody: 'Consistent Windows pointer movement and control over Game DVR recording.',
  studyBody: 'Fewer Windows suggestions, survey prompts and taskbar distractions.',
  workBody: 'Visible file extensions, faster menu opening and no startup app delay.',
  gamingNote:
    'Game DVR capture is turned off. Mouse acceleration changes also affect the desktop; games using raw input may ignore them. The optional Sticky Keys setting disables its keyboard shortcut.',
  studyNote:
    'Widgets disappear from the taskbar. This does not mute messages or block websites. Some changes may need a sign-out to appear.',
  workNote:
    'Menus open without their usual delay. Startup apps may launch together after sign-in. File extensions become visible; hidden files are optional.',
  apply: 'Apply selected',
  applying: 'Applying…',
  active: 'Already applied',
  optional: 'Optional',
  notice:
    'Adds your selected tweaks. Other settings stay as they are. Restore individual changes from their category or Change history. This is not an exclusive mode switch.',
  empty: 'Select a change to apply.',
  ready: 'All selected tweaks are already applied.',
  missing: 'Some options are unavailable in this build.',
};

export type PresetTexts = typeof englishPresetTexts;

const translatedPresetTexts: Record<Exclude<LangCode, 'en'>, Partial<PresetTexts>> = {
  it: {
    heading: 'Inizia la tua giornata',
    intro: 'Scegli una configurazione, regola la selezione e applicala con un clic.',
    gaming: 'Gaming',
    study: 'Studio',
    work: 'Lavoro',
    gamingBody: 'Movimento del puntatore di Windows uniforme e controllo sulla registrazione di Game DVR.',
    studyBody: 'Meno suggerimenti di Windows, richieste di sondaggi e distrazioni sulla barra delle applicazioni.',
    workBody: 'Estensioni dei file visibili, menu più rapidi e nessun ritardo delle app all’avvio.',
    gamingNote:
      'La cattura di Game DVR viene disattivata. Le modifiche all’accelerazione del mouse valgono anche per il desktop; i giochi che usano l’input diretto possono ignorarle. L’opzione facoltativa Tasti permanenti disattiva la sua scorciatoia da tastiera.',
    studyNote:
      'I widget spariscono dalla barra delle applicazioni. Questo non silenzia i messaggi né blocca i siti web. Alcune modifiche possono richiedere di uscire e rientrare nell’account.',
    workNote:
      'I menu si aprono senza il solito ritardo. Le app all’avvio possono partire insieme dopo l’accesso. Le estensioni dei file diventano visibili; i file nascosti sono facoltativi.',
    apply: 'Applica selezionati',
    applying: 'Applicazione…',
    active: 'Già applicato',
    optional: 'Facoltativo',
    notice:
      'Aggiunge i tweak selezionati. Le altre impostazioni restano come sono. Ripristina le singole modifiche dalla loro categoria o dalla Cronologia modifiche. Non è un cambio di modalità esclusivo.',
    empty: 'Seleziona una modifica da applicare.',
    ready: 'Tutti i tweak selezionati sono già applicati.',
    missing: 'Alcune opzioni non sono disponibili in questa versione.',
  },
  fr: {
    heading: 'Commencez votre journée',
    intro: 'Choisissez une configuration, ajustez la sélection, puis appliquez-la en un clic.',
    gaming: 'Jeu',
    study: 'Études',
    work: 'Travail',
    gamingBody: 'Un mouvement du pointeur Windows constant et le contrôle de l’enregistrement Game DVR.',
    studyBody: 'Moins de suggestions Windows, de demandes d’avis et de distractions dans la barre des tâches.',
    workBody: 'Extensions de fichiers visibles, menus plus rapides et aucun délai pour les applications au démarrage.',
    gamingNote:
      'La capture Game DVR est désactivée. Les changements d’accélération de la souris touchent aussi le bureau ; les jeux en entrée brute peuvent les ignorer. L’option Touches rémanentes désactive son raccourci clavier.',
    studyNote:
      'Les widgets disparaissent de la barre des tâches. Cela ne coupe pas les messages et ne bloque aucun site. Certains changements peuvent demander une déconnexion pour apparaître.',
    workNote:
      'Les menus s’ouvrent sans leur délai habituel. Les applications de démarrage peuvent se lancer ensemble après la connexion. Les extensions de fichiers deviennent visibles ; les fichiers cachés sont facultatifs.',
    apply: 'Appliquer la sélection',
    applying: 'Application…',
    active: 'Déjà appliqué',
    optional: 'Facultatif',
    notice:
      'Ajoute les réglages choisis. Les autres paramètres restent tels quels. Restaurez chaque changement depuis sa catégorie ou l’historique des changements. Ce n’est pas un mode exclusif.',
    empty: 'Sélectionnez un changement à appliquer.',
    ready: 'Tous les réglages choisis sont déjà appliqués.',
    missing: 'Certaines options ne sont pas disponibles dans cette version.',
  },
  es: {
    heading: 'Empieza tu día',
    intro: 'Elige una configuración, ajusta la selección y aplícala con un clic.',
    gaming: 'Juegos',
    study: 'Estudio',
    work: 'Trabajo',
    gamingBody: 'Movimiento del puntero de Windows uniforme y control sobre la grabación de Game DVR.',
    studyBody: 'Menos sugerencias de Windows, encuestas y distracciones en la barra de tareas.',
    workBody: 'Extensiones de archivo visibles, menús más rápidos y sin retraso de las apps de inicio.',
    gamingNote:
      'La captura de Game DVR se desactiva. Los cambios de aceleración del ratón también afectan al escritorio; los juegos con entrada directa pueden ignorarlos. La opción Teclas especiales desactiva su atajo de teclado.',
    studyNote:
      'Los widgets desaparecen de la barra de tareas. Esto no silencia mensajes ni bloquea sitios web. Algunos cambios pueden requerir cerrar la sesión para verse.',
    workNote:
      'Los menús se abren sin su retraso habitual. Las apps de inicio pueden arrancar a la vez tras iniciar sesión. Las extensiones de archivo se vuelven visibles; los archivos ocultos son opcionales.',
    apply: 'Aplicar selección',
    applying: 'Aplicando…',
    active: 'Ya aplicado',
    optional: 'Opcional',
    notice:
      'Añade los ajustes elegidos. El resto de la configuración queda igual. Restaura cada cambio desde su categoría o desde el Historial de cambios. No es un cambio de modo exclusivo.',
    empty: 'Selecciona un cambio para aplicar.',
    ready: 'Todos los ajustes elegidos ya están aplicados.',
    missing: 'Algunas opciones no están disponibles en esta versión.',
  },
  de: {
    heading: 'Starten Sie in Ihren Tag',
    intro: 'Wählen Sie ein Setup, passen Sie die Auswahl an und wenden Sie sie mit einem Klick an.',
    gaming: 'Gaming',
    study: 'Lernen',
    work: 'Arbeit',
    gamingBody: 'Gleichmäßige Zeigerbewegung unter Windows und Kontrolle über die Game-DVR-Aufnahme.',
    studyBody: 'Weniger Windows-Vorschläge, Umfragen und Ablenkungen in der Taskleiste.',
    workBody: 'Sichtbare Dateiendungen, schneller öffnende Menüs und keine Verzögerung der Autostart-Apps.',
    gamingNote:
      'Die Game-DVR-Aufnahme wird ausgeschaltet. Änderungen der Mausbeschleunigung wirken auch auf dem Desktop; Spiele mit Roheingabe können sie ignorieren. Die optionale Einrastfunktion-Einstellung schaltet deren Tastenkürzel ab.',
    studyNote:
      'Widgets verschwinden aus der Taskleiste. Nachrichten werden dadurch nicht stummgeschaltet und Websites nicht gesperrt. Manche Änderungen werden erst nach einer Abmeldung sichtbar.',
    workNote:
      'Menüs öffnen sich ohne die übliche Verzögerung. Autostart-Apps können nach der Anmeldung gleichzeitig starten. Dateiendungen werden sichtbar; versteckte Dateien sind optional.',
    apply: 'Auswahl anwenden',
    applying: 'Wird angewendet…',
    active: 'Bereits angewendet',
    optional: 'Optional',
    notice:
      'Fügt die gewählten Optimierungen hinzu. Alle anderen Einstellungen bleiben, wie sie sind. Einzelne Änderungen machen Sie in ihrer Kategorie oder im Änderungsverlauf rückgängig. Dies ist kein exklusiver Moduswechsel.',
    empty: 'Wählen Sie eine Änderung zum Anwenden.',
    ready: 'Alle gewählten Optimierungen sind bereits angewendet.',
    missing: 'Einige Optionen sind in dieser Version nicht verfügbar.',
  },
  pt: {
    heading: 'Comece seu dia',
    intro: 'Escolha uma configuração, ajuste a seleção e aplique-a com um clique.',
    gaming: 'Jogos',
    study: 'Estudo',
    work: 'Trabalho',
    gamingBody: 'Movimento do ponteiro do Windows consistente e controle sobre a gravação do Game DVR.',
    studyBody: 'Menos sugestões do Windows, pedidos de pesquisas e distrações na barra de tarefas.',
    workBody: 'Extensões de arquivo visíveis, menus mais rápidos e sem atraso nos programas de inicialização.',
    gamingNote:
      'A captura do Game DVR é desativada. As alterações na aceleração do mouse também afetam a área de trabalho; jogos com entrada direta podem ignorá-las. A opção Teclas de Aderência desativa o atalho de teclado dela.',
    studyNote:
      'Os widgets desaparecem da barra de tarefas. Isso não silencia mensagens nem bloqueia sites. Algumas alterações podem exigir sair da conta para aparecer.',
    workNote:
      'Os menus abrem sem o atraso habitual. Os programas de inicialização podem iniciar juntos depois que você entra na conta. As extensões de arquivo ficam visíveis; os arquivos ocultos são opcionais.',
    apply: 'Aplicar seleção',
    applying: 'Aplicando…',
    active: 'Já aplicado',
    optional: 'Opcional',
    notice:
      'Adiciona os ajustes escolhidos. As outras configurações ficam como estão. Restaure cada alteração pela categoria dela ou pelo Histórico de alterações. Não é uma troca de modo exclusiva.',
    empty: 'Selecione uma alteração para aplicar.',
    ready: 'Todos os ajustes escolhidos já estão aplicados.',
    missing: 'Algumas opções não estão disponíveis nesta versão.',
  },
};

/** The row of `lang`; a key the row lacks takes the English text. */
export function presetTextsFor(lang: LangCode): PresetTexts {
  return lang === 'en' ? englishPresetTexts : { ...englishPresetTexts, ...translatedPresetTexts[lang] };
}
