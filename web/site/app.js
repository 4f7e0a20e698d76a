'use strict';
// Wires the page to the calculator's form, which runs in WebAssembly
// (stakecalc.js): the form writes every text the page shows, through `page`,
// and reads every box through it.
(function () {
  const byId = (id) => document.getElementById(id);
  const message = byId('message');
  const figures = byId('figures');
  const staleNote = byId('stale-note');
  const ROWS = [1, 2, 3, 4, 5];

  // A phone's decimal keypad in many countries offers only a comma, and an
  // amount is often written as money is; these the page turns into what the
  // window's rule reads before the form reads it. A comma or space counts as
  // a thousands separator only between groups of three digits.
  const dividendText = (typed) => typed.replaceAll(',', '.');
  function amountText(typed) {
    const text = typed.replace(/^(\s*)\$/, '$1');
    return text.replace(/^\s*[+-]?\d{1,3}(?:[, ]\d{3})+(?!\d)/, (grouped) => grouped.replace(/[, ]/g, ''));
  }
  const readers = new Map([
    ...ROWS.map((r) => [`div${r}`, dividendText]),
    ['amount', amountText],
  ]);

  // Each figure's font shrinks with its length (style.css), so that it stays
  // on one line in its column.
  const setFigure = (element, text) => {
    element.textContent = text;
    element.style.setProperty('--characters', text.length);
  };

  const page = {
    setText(id, text) {
      const element = byId(id);
      if (element instanceof HTMLInputElement) {
        element.value = text;
      } else {
        setFigure(element, text);
      }
    },
    getText(id) {
      const text = byId(id).value;
      return readers.get(id)?.(text) ?? text;
    },
    // The window's message box is modal; here the message stays in its region
    // until the next Calculate or Reset, and the figures it leaves standing
    // are marked as the previous sheet's.
    showMessage(text) {
      message.textContent = text;
      figures.classList.add('stale');
      staleNote.hidden = false;
      message.scrollIntoView({ block: 'nearest' });
    },
  };

  function withText(calc, text, use) {
    const size = calc.lengthBytesUTF8(text) + 1;
    const copy = calc._malloc(size);
    calc.stringToUTF8(text, copy, size);
    try {
      use(copy);
    } finally {
      calc._free(copy);
    }
  }

  function digitsOnly(event) {
    const typed = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    if (/[^0-9]/.test(typed)) event.preventDefault();
  }

  // The shortest text that reads back as the same float.
  function floatText(value) {
    if (!Number.isFinite(value)) return value > 0 ? 'infinity' : '-infinity';
    for (let digits = 1; digits < 9; ++digits) {
      const text = String(Number(value.toPrecision(digits)));
      if (Math.fround(Number(text)) === value) return text;
    }
    return String(value);
  }

  // What the page says under a box whose text the form read as something
  // other than what was typed; '' when it read what was typed. An empty box,
  // or one whose number is 0, leaves its runner out on purpose.
  function dividendNote(calc, row) {
    const typed = byId(`div${row}`).value;
    if (typed.trim() === '') return '';
    const value = calc._stakecalc_dividend(row);
    const readWhole = /^\s*$/.test(calc.UTF8ToString(calc._stakecalc_dividend_unread(row)));
    const meantZero = !/^[^eE]*[1-9]/.test(typed);
    const leftOut = value > 0 ? '' : ' — runner left out';
    if (readWhole && Number.isFinite(value) && (value > 0 || (value === 0 && meantZero))) return '';
    if (readWhole && value < 0) return `below 0${leftOut}`;
    return `read as ${floatText(value)}${leftOut}`;
  }

  function amountNote(calc) {
    const typed = byId('amount').value.trim();
    const value = calc._stakecalc_amount();
    const plain = amountText(typed).replace(/^\+/, '').replace(/^(-?)0+(?=\d)/, '$1');
    return typed === '' || plain === String(value) ? '' : `read as ${value}`;
  }

  function showNote(id, text) {
    const note = byId(id);
    if (note.textContent === text) return;
    note.textContent = text;
  }

  function start(calc) {
    const boxOfElement = new Map();
    for (let i = 0; i < calc._stakecalc_box_count(); ++i) {
      boxOfElement.set(calc.UTF8ToString(calc._stakecalc_box_element_id(i)), calc._stakecalc_box_id(i));
    }
    const form = byId('calculator');
    const notes = () => {
      for (const r of ROWS) showNote(`div${r}-note`, dividendNote(calc, r));
      showNote('amount-note', amountNote(calc));
    };
    // The radio marked is always the mode in force.
    const showMode = () => {
      byId(`mode-${calc.UTF8ToString(calc._stakecalc_mode_name())}`).checked = true;
    };
    const clearMessage = () => {
      message.textContent = '';
      figures.classList.remove('stale');
      staleNote.hidden = true;
    };
    const calculate = () => {
      clearMessage();
      calc._stakecalc_calculate();
    };
    const reset = () => {
      clearMessage();
      calc._stakecalc_reset();
      notes();
      showMode();
    };

    form.addEventListener('input', (event) => {
      const box = boxOfElement.get(event.target.id);
      if (box === undefined) return;
      calc._stakecalc_text_changed(box);
      notes();
    });
    form.addEventListener('change', (event) => {
      if (event.target.name === 'mode') {
        withText(calc, event.target.value, (name) => calc._stakecalc_select_mode(name));
        showMode();
      }
    });
    form.addEventListener('beforeinput', (event) => {
      if (event.target.classList.contains('runner-number')) digitsOnly(event);
    });
    // Enter in any box or on a radio is the window's default button.
    form.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && event.target instanceof HTMLInputElement) {
        event.preventDefault();
        calculate();
      }
    });
    form.addEventListener('submit', (event) => event.preventDefault());
    byId('calculate').addEventListener('click', calculate);
    byId('reset').addEventListener('click', reset);
    selectOnPointerFocus(form);

    calc._stakecalc_initialize();
    notes();
    showMode();
    const first = byId('tab1');
    first.focus();
    first.select();
    document.documentElement.dataset.ready = 'true';
    performance.mark('stakecalc-ready');
  }

  // Tab selects a box's text, so that typing replaces it; a tap or click
  // that brings the focus into a box does the same. A box focused by the
  // page or by Tab counts as not yet touched. A tap in a box already touched
  // places the caret, and a drag selects what it covers.
  function selectOnPointerFocus(form) {
    let untouched = null;
    let pressed = null;
    let selectOnClick = null;
    form.addEventListener('focusin', (event) => {
      untouched = event.target === pressed ? null : event.target;
    });
    form.addEventListener('pointerdown', (event) => {
      const box = event.target;
      const isTextBox = box instanceof HTMLInputElement && box.type !== 'radio';
      selectOnClick = isTextBox && (box !== document.activeElement || box === untouched) ? box : null;
      pressed = box;
      untouched = null;
    });
    form.addEventListener('click', (event) => {
      const box = event.target;
      if (box === selectOnClick && box === document.activeElement && box.selectionStart === box.selectionEnd) {
        box.select();
      }
      selectOnClick = null;
      pressed = null;
    });
  }

  // Compiled synchronously (the module is small), so it is ready on return.
  start(createStakecalc({ page }));

  // A manifest and a service worker need http(s); opened from disk the page
  // simply runs, and asks for neither, which the browser would refuse there.
  if (/^https?:$/.test(location.protocol)) {
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.append(manifest);
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js');
  }
})();
