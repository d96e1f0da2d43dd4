// The page: runs the program chosen on the console, shows how it ended, and
// runs it again on request. English or German, as chosen last or as the
// browser prefers.
// Defines nothing. Uses programLines (the build puts it first),
// chosenProgram and loadProgram, ConsoleView, LineDiscipline, WasiShim and
// the page's elements.
'use strict';

(() => {
  const words = {
    en: {
      title: 'Console programs',
      language: 'Deutsch',
      again: 'Run again',
      keys: 'Type in the console; Enter hands the line over, Ctrl+Z ends the input, Ctrl+C with nothing selected ends the program. PageUp and PageDown scroll, Ctrl+A selects all, Ctrl+C copies what is selected. Tab leaves the console, Shift+Tab goes back.',
      programs: 'Programs',
      screen: 'Console screen',
      input: 'Console input',
      spoken: 'Console output',
      loading: () => `Loading ${program} …`,
      status: (status) => `${program} ended with exit status ${status}.`,
      interrupted: (status) => `${program} was ended by Ctrl+C (exit status ${status}).`,
      // Why a program did not start, and what to do about it.
      failed: (why) =>
        ({
          offline: `${program} could not be loaded: there is no connection, and it is not stored for use offline yet. Check the connection, then choose “${words.en.again}”.`,
          server: `${program} could not be loaded: the server did not send it. Check the connection, then choose “${words.en.again}”; if it fails again, try later.`,
          file: `${program} could not be loaded: its file programs/${program}.js is not beside the page. Unpack the whole folder again, then choose “${words.en.again}”.`,
          damaged: `${program} could not be started: what arrived is not a whole program. Choose “${words.en.again}” to load it anew.`,
        })[why],
    },
    de: {
      title: 'Konsolenprogramme',
      language: 'English',
      again: 'Noch einmal',
      keys: 'In die Konsole tippen; die Eingabetaste übergibt die Zeile, Strg+Z beendet die Eingabe, Strg+C ohne Markierung beendet das Programm. Bild↑ und Bild↓ blättern, Strg+A markiert alles, Strg+C kopiert, was markiert ist. Tab verlässt die Konsole, Umschalt+Tab geht zurück.',
      programs: 'Programme',
      screen: 'Konsolenbildschirm',
      input: 'Konsoleneingabe',
      spoken: 'Konsolenausgabe',
      loading: () => `${program} wird geladen …`,
      status: (status) => `${program} endete mit dem Exit-Status ${status}.`,
      interrupted: (status) => `${program} wurde mit Strg+C beendet (Exit-Status ${status}).`,
      failed: (why) =>
        ({
          offline: `${program} konnte nicht geladen werden: Es besteht keine Verbindung, und es ist noch nicht für die Offline-Nutzung gespeichert. Prüfen Sie die Verbindung und wählen Sie dann „${words.de.again}“.`,
          server: `${program} konnte nicht geladen werden: Der Server hat es nicht geliefert. Prüfen Sie die Verbindung und wählen Sie dann „${words.de.again}“; schlägt es erneut fehl, versuchen Sie es später noch einmal.`,
          file: `${program} konnte nicht geladen werden: Die Datei programs/${program}.js fehlt im Ordner der Seite. Entpacken Sie den ganzen Ordner noch einmal und wählen Sie dann „${words.de.again}“.`,
          damaged: `${program} konnte nicht gestartet werden: Die empfangenen Daten sind kein vollständiges Programm. Wählen Sie „${words.de.again}“, um es neu zu laden.`,
        })[why],
    },
  };
  // The language chosen is kept where the browser lets the page keep it.
  const stored = (() => {
    try {
      return localStorage.getItem('language');
    } catch {
      return null;
    }
  })();
  // Else the first of the browser's languages that the page has (de-AT is German).
  const preferred = (navigator.languages ?? [navigator.language])
    .map((tag) => tag.split('-')[0])
    .find((tag) => tag in words);
  let language = stored in words ? stored : (preferred ?? 'en');
  let program = chosenProgram();
  let state = null; // what the status says: ['loading'], ['status', n], ['interrupted', n] or ['failed', why]

  // Offline use: the service worker keeps this version's page and modules.
  // It is registered once a program shows its prompt or ends, so that it
  // takes nothing from the first load; a page opened as a file has none.
  let registered = false;
  function keepForOffline() {
    if (registered || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    registered = true;
    navigator.serviceWorker.register('service-worker.js').catch(() => {
      // Then the page works online only, as without a worker.
    });
  }

  const status = document.getElementById('status');
  const again = document.getElementById('again');
  let input = null; // the line editing of the run now on the console
  const view = new ConsoleView({
    element: document.getElementById('screen'),
    rows: document.getElementById('rows'),
    input: document.getElementById('console-input'),
    spoken: document.getElementById('spoken'),
    onInput: (data) => input?.type(data),
  });

  function label() {
    const w = words[language];
    document.documentElement.lang = language;
    document.title = w.title;
    for (const element of document.querySelectorAll('[data-text]')) element.textContent = w[element.dataset.text];
    for (const element of document.querySelectorAll('[data-label]'))
      element.setAttribute('aria-label', w[element.dataset.label]);
    const other = document.getElementById('language');
    other.textContent = w.language;
    other.lang = language === 'de' ? 'en' : 'de';
    document.getElementById('about').textContent = `${program} ${programLines[program][language]}.`;
    status.textContent = state ? w[state[0]](state[1]) : '';
    if (state) status.dataset.state = state[0];
    else delete status.dataset.state;
    // Loading and a failed start are said on the console itself, where the eyes are.
    const notice = document.getElementById('notice');
    notice.textContent = state?.[0] === 'loading' || state?.[0] === 'failed' ? w[state[0]](state[1]) : '';
    notice.hidden = notice.textContent === '';
    for (const button of document.querySelectorAll('[data-program]'))
      button.setAttribute('aria-pressed', String(button.dataset.program === program));
  }

  let run = 0; // the number of the run now on the console
  async function start() {
    const mine = ++run;
    // Keys typed while the program loads wait for its first read.
    const discipline = new LineDiscipline((bytes) => view.write(bytes, true));
    input = discipline;
    state = ['loading'];
    delete status.dataset.status;
    again.hidden = true;
    view.reset();
    label();
    // The first time the console has autofocus, which waits for the page to
    // be laid out, where focus() would lay it out at once.
    if (mine > 1) view.focus();
    let ended;
    try {
      const module = await loadProgram(program);
      if (mine !== run) return;
      state = null;
      label();
      // The program's first read is its prompt shown.
      const reader = {
        read: (size) => {
          keepForOffline();
          return discipline.read(size);
        },
      };
      ended = await WasiShim.run(module, { write: (fd, bytes) => view.write(bytes), input: reader });
    } catch (error) {
      if (mine !== run) return;
      // Nothing reads the keys: no cursor, and the focus on the way out.
      input = null;
      view.stop();
      state = ['failed', error.why ?? 'damaged'];
      label();
      again.hidden = false;
      again.focus();
      return;
    }
    if (mine !== run) return;
    keepForOffline();
    input = null;
    // Shown once the console has drawn everything the program wrote, and
    // without the cursor: nothing reads any more.
    view.end();
    view.draw();
    state = [discipline.interrupted ? 'interrupted' : 'status', ended];
    status.dataset.status = String(ended);
    label();
    again.hidden = false;
  }

  function choose(name) {
    program = name;
    start();
  }
  // Each program chosen is a step in the history: Back goes to the one before.
  for (const button of document.querySelectorAll('[data-program]'))
    button.addEventListener('click', () => {
      if (button.dataset.program !== program) history.pushState(null, '', `#${button.dataset.program}`);
      choose(button.dataset.program);
    });
  window.addEventListener('popstate', () => {
    if (chosenProgram() !== program) choose(chosenProgram());
  });
  again.addEventListener('click', start);
  document.getElementById('language').addEventListener('click', () => {
    language = language === 'de' ? 'en' : 'de';
    try {
      localStorage.setItem('language', language);
    } catch {
      // Kept for this page only.
    }
    label();
  });
  start();
})();
