// A classic script, apart from the modules: should the page's modules fail to
// load at all, the page they would have shown still shows.
setTimeout(() => document.documentElement.classList.remove('starting'), 8000);
